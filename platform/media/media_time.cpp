#include "platform/media/media_time.h"

#include <limits>

namespace platform::media {

MediaTime MediaTime::make(std::int64_t value, std::int32_t timescale)
{
    MediaTime time;
    time.value = value;
    time.timescale = timescale;
    time.valid = timescale > 0;
    return time;
}

MediaTime convertScale(MediaTime const& time, std::int32_t timescale)
{
    if (!time.isValid() || timescale < 1) {
        return MediaTime::invalid();
    }
    if (time.timescale == timescale) {
        return time;
    }
    // 128 bits hold value x timescale for every pair of inputs, so only the final result can overflow.
    __int128 const scaled = __int128(time.value) * timescale;
    __int128 const divisor = time.timescale;
    __int128 quotient = scaled / divisor;
    __int128 const remainder = scaled % divisor;
    // Half away from zero: compare twice the remainder's magnitude with the divisor.
    __int128 const twiceRemainder = (remainder < 0 ? -remainder : remainder) * 2;
    if (twiceRemainder >= divisor) {
        quotient += scaled < 0 ? -1 : 1;
    }
    if (quotient > std::numeric_limits<std::int64_t>::max() || quotient < std::numeric_limits<std::int64_t>::min()) {
        return MediaTime::invalid();
    }
    return MediaTime::make(std::int64_t(quotient), timescale);
}

} // namespace platform::media
