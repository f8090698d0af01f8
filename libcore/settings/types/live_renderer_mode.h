#pragma once

#include <QList>

#include <cstdint>

namespace core::video {

// How the live preview draws; stored in the general settings.
enum class LiveRendererMode : std::int32_t
{
    Automatic = 0,
    Software = 1,
    OpenGL = 2,
};

// In the order the settings page lists them.
QList<LiveRendererMode> enumLiveRendererModes();

} // namespace core::video
