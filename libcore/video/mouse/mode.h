#pragma once

#include <QMetaType>

namespace core::video::mouse {

// The global mouse mode of the preview: what a press on it does. Each owner sets its own value and puts back
// Normal only while the mode still holds that value.
enum class Mode : int
{
    Normal = 0,
    Drawing = 1,
    PlacingText = 2,
    EditingBlur = 3,
    PickingKeyColor = 4,
};

} // namespace core::video::mouse

Q_DECLARE_METATYPE(core::video::mouse::Mode)
