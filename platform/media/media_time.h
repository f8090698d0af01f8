#pragma once

#include <cstdint>

namespace platform::media {

// A point on a media clock: value / timescale seconds. A time is valid only when it was made with a timescale of
// at least 1; the default time is invalid (a frame whose producer knows no presentation time).
struct MediaTime
{
    std::int64_t value = 0;
    std::int32_t timescale = 0;
    bool valid = false;

    static MediaTime make(std::int64_t value, std::int32_t timescale);
    static MediaTime invalid() { return {}; }

    bool isValid() const { return valid && timescale > 0; }
};

// The same time counted in the new timescale, rounded half away from zero (1/60 s in milliseconds is 17, -1/60 s is
// -17). Invalid when the time or the timescale is invalid, or when the result does not fit 64 bits.
MediaTime convertScale(MediaTime const& time, std::int32_t timescale);

} // namespace platform::media
