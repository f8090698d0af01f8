#include "camera_extension/sample_buffer.h"

#include <time.h>

namespace camera_extension {

std::shared_ptr<VideoDescription const> createVideoDescription(std::uint32_t mediaSubtype, int width, int height)
{
    if (width < 1 || height < 1)
        return nullptr;
    auto description = std::make_shared<VideoDescription>();
    description->mediaSubtype = mediaSubtype;
    description->width = width;
    description->height = height;
    return description;
}

platform::media::MediaTime hostTime(std::int64_t nanoseconds)
{
    return platform::media::MediaTime::make(nanoseconds, 1000000000);
}

std::int64_t hostTimeNanoseconds(platform::media::MediaTime const& time)
{
    platform::media::MediaTime const converted = platform::media::convertScale(time, 1000000000);
    return converted.isValid() ? converted.value : 0;
}

std::int64_t hostTimeNanoseconds()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace camera_extension
