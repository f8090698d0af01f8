#pragma once

#include "libcore/media/decoder/i_decoder.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace platform::codec {
class H264FormatDescription;
}
namespace platform::media {
class SampleBuffer;
}

// Splitting Annex B buffers into NAL units and packing units behind their length. Annex B units are introduced by
// the four-byte start code 00 00 00 01 alone (the cameras and the encoder send no other); a unit starts at its
// header byte, whose low five bits are its type. None of these functions keeps any state of its own.
namespace core::media::decoder {

namespace nal_type {
constexpr int nonIdrSlice = 1;
constexpr int idrSlice = 5;
constexpr int sei = 6;
constexpr int sequenceParameterSet = 7;
constexpr int pictureParameterSet = 8;
constexpr int accessUnitDelimiter = 9;
} // namespace nal_type

// The first unit of the buffer: false when the data is null, holds 4 bytes or fewer, or has no start code before
// its last 4 bytes. The unit runs to the next start code that lies wholly inside the buffer, or to the end; a
// start code right after another gives a unit of length 0.
bool findNalu(unsigned char const* data, unsigned long size, unsigned char const** nal, unsigned long* nalSize);

// Walks the units of a caller's buffer, which must outlive the reader.
class AnnexBBufferReader
{
public:
    AnnexBBufferReader(unsigned char const* data, unsigned long size);

    // The next unit, the cursor moving to its end; false with a null unit and length 0, the cursor left where it
    // was, when there is none.
    bool findNextNalu(unsigned char const** nal, unsigned long* nalSize);
    unsigned long remainedBytes() const;

private:
    unsigned char const* m_cursor;
    unsigned char const* m_end;
};

// Writes units behind a four-byte big-endian length into a caller's buffer.
class AvccBufferWriter
{
public:
    AvccBufferWriter(unsigned char* buffer, unsigned long capacity);

    // False, writing nothing, for a null or empty unit or when fewer than size + 4 bytes remain.
    bool writeNalu(unsigned char const* nal, unsigned long size);
    unsigned long remainedBytes() const;

private:
    unsigned char* m_cursor;
    unsigned char* m_end;
};

// One unit as a sample buffer of the format ('avc1', one block buffer holding the unit behind its four-byte
// length) presented at timestamp milliseconds. The caller owns the one reference. Throws std::invalid_argument
// "Invalid input argument(s)." for a null unit, size 0 or no format, std::runtime_error when a buffer cannot be
// made.
platform::media::SampleBuffer* createH264AvccBuffer(unsigned char const* nal, unsigned long size,
                                                    platform::codec::H264FormatDescription const* format,
                                                    unsigned long timestamp);

// Several units of one picture (its slices) in one sample buffer, each behind its four-byte length. Throws as
// above for an empty list or a null or empty unit.
platform::media::SampleBuffer*
createH264AvccBuffer(std::vector<std::pair<unsigned char const*, unsigned long>> const& units,
                     platform::codec::H264FormatDescription const* format, unsigned long timestamp);

// Whether decoding can start afresh at this buffer: it holds an IDR slice or a parameter set.
bool startsDecodableRun(unsigned char const* data, unsigned long size);

} // namespace core::media::decoder
