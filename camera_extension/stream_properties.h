#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace camera_extension {

enum class StreamProperty
{
    ActiveFormatIndex,
    FrameDuration,
    SinkBufferQueueSize,
    SinkBuffersRequiredForStartup,
    SinkBufferUnderrunCount,
    SinkEndOfData,
};

// Values of a stream's properties; an empty field was not asked for or is not answered.
struct StreamProperties
{
    std::optional<std::uint64_t> activeFormatIndex;
    // value / timescale seconds.
    std::optional<std::int64_t> frameDurationValue;
    std::optional<std::int32_t> frameDurationTimescale;
    std::optional<std::uint32_t> sinkBufferQueueSize;
    std::optional<std::uint32_t> sinkBuffersRequiredForStartup;
};

} // namespace camera_extension
