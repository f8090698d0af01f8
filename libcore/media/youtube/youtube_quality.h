#pragma once

#include <cstdint>

namespace core::media {

// The quality a web video is asked for; the interface labels them "LD", "SD" and "HD".
enum class YoutubeQuality : std::int32_t
{
    Low = 0,
    Standard = 1,
    High = 2,
};

} // namespace core::media
