#pragma once

#include <cstdint>
#include <memory>

namespace camera_extension {

class PixelBuffer;

// The format of the frames of one output size ('BGRA' at width x height).
struct VideoDescription
{
    std::uint32_t mediaSubtype = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Null for a size below 1 x 1.
std::shared_ptr<VideoDescription const> createVideoDescription(std::uint32_t mediaSubtype, int width, int height);

// One frame on its way to the clients: its pixels, its format and its presentation time on the host clock.
struct SampleBuffer
{
    std::shared_ptr<PixelBuffer> imageBuffer;
    std::shared_ptr<VideoDescription const> formatDescription;
    std::int64_t presentationTimeNanoseconds = 0;
};

// kCMSampleBufferError_RequiredParameterMissing: a sample buffer without a format to describe its pixels.
constexpr int kSampleBufferRequiredParameterMissing = -12731;

// The host clock (CLOCK_MONOTONIC) in nanoseconds, the time base both programs stamp frames with.
std::int64_t hostTimeNanoseconds();

} // namespace camera_extension
