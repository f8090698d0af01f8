#pragma once

#include <QString>

namespace core::video::virtual_background {

enum Mode : int
{
    Blur = 0,
    Replace = 1,
};

// The stored text of a mode; empty for a value outside the enumeration.
QString modeToString(Mode mode);

} // namespace core::video::virtual_background
