#pragma once

#include <cstdint>

namespace core::video::render {

// Which back-end renders; distinct from the render-type setting of the video engine, which numbers its own.
enum class Type : std::int32_t
{
    Software = 0,
    OpenGL = 1,
    Metal = 4,
};

} // namespace core::video::render
