#pragma once

#include <QMetaType>

namespace core::misc {

// The machine going to sleep and waking up, as the engine root passes it on to the engines.
enum class PowerManagement : int
{
    Suspend = 0,
    Resume = 1,
};

} // namespace core::misc

Q_DECLARE_METATYPE(core::misc::PowerManagement)
