#pragma once

#include "platform/media/media_object.h"
#include "platform/media/media_time.h"
#include "platform/media/sample_buffer.h"

#include <cstdint>
#include <memory>

namespace camera_extension {

// One frame on its way to the clients is the platform's sample buffer: its pixels, their format and its presentation
// time on the host clock (hostTime()).
using platform::media::SampleBuffer;
// The format of the frames of one output size ('BGRA' at width x height).
using VideoDescription = platform::media::VideoFormatDescription;

// Null for a size below 1 x 1.
std::shared_ptr<VideoDescription const> createVideoDescription(std::uint32_t mediaSubtype, int width, int height);

// kCMSampleBufferError_RequiredParameterMissing: a sample buffer without a format to describe its pixels.
constexpr int kSampleBufferRequiredParameterMissing = -12731;

// The host clock (CLOCK_MONOTONIC) in nanoseconds, the time base both programs stamp frames with.
std::int64_t hostTimeNanoseconds();
// A host clock reading as a presentation time, and back (0 for an invalid time).
platform::media::MediaTime hostTime(std::int64_t nanoseconds);
std::int64_t hostTimeNanoseconds(platform::media::MediaTime const& time);

} // namespace camera_extension
