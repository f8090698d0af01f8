#pragma once

#include <QMetaType>

namespace core::video {

// The render back-end the video engine is asked for, by the code the general settings store. The engine reads it
// once, when it is built. Any stored number converts to a value that can be held and compared, named or not.
enum class RenderType : int
{
    Automatic = 0,
    Software = 1,
    OpenGL = 2,
    Metal = 5,
};

} // namespace core::video

Q_DECLARE_METATYPE(core::video::RenderType)
