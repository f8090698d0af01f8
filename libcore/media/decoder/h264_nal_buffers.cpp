/*
 * Finds NAL units by scanning for start codes and packs them, each behind its length, into one
 * block buffer that becomes a timed sample. The reader repeats findNalu from a cursor that stops
 * on the next start code, so the end of one unit is where the search for the next begins. Packing
 * checks and sums the units first, then allocates that total and fills it through the writer.
 */
#include "libcore/media/decoder/h264_nal_buffers.h"

#include "platform/codec/h264_decoder.h"
#include "platform/media/block_buffer.h"
#include "platform/media/sample_buffer.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace core::media::decoder {

namespace {

// Also the size of the length field, so a unit takes as much room packed as it did behind its
// start code.
constexpr unsigned long kStartCodeSize = 4;

bool isStartCode(unsigned char const* at)
{
    return at[0] == 0 && at[1] == 0 && at[2] == 0 && at[3] == 1;
}

} // namespace

bool findNalu(unsigned char const* data, unsigned long size, unsigned char const** nal, unsigned long* nalSize)
{
    *nal = nullptr;
    *nalSize = 0;
    if (!data || size <= kStartCodeSize) {
        return false;
    }
    unsigned long start = 0;
    bool found = false;
    // The strict bound keeps the four-byte comparison inside the buffer and leaves at least one
    // byte after the code; with 5 bytes only position 0 is tried.
    for (unsigned long i = 0; i + kStartCodeSize < size; ++i) {
        if (isStartCode(data + i)) {
            start = i + kStartCodeSize;
            found = true;
            break;
        }
    }
    if (!found) {
        return false;
    }
    unsigned long end = size;
    // Here a code may fill the very last four bytes. In 00 00 00 01 65 88 00 00 00 01 the unit
    // starts at 4 and the next code is found at 6, so the unit is 65 88, length 2.
    for (unsigned long j = start; j + kStartCodeSize <= size; ++j) {
        if (isStartCode(data + j)) {
            end = j;
            break;
        }
    }
    *nal = data + start;
    *nalSize = end - start;
    return true;
}

AnnexBBufferReader::AnnexBBufferReader(unsigned char const* data, unsigned long size)
    : m_cursor(data), m_end(data ? data + size : nullptr)
{}

bool AnnexBBufferReader::findNextNalu(unsigned char const** nal, unsigned long* nalSize)
{
    if (!findNalu(m_cursor, remainedBytes(), nal, nalSize)) {
        return false;
    }
    // The cursor stays on the following start code, not behind it, because findNalu needs to see
    // that code to find the next unit.
    m_cursor = *nal + *nalSize;
    return true;
}

unsigned long AnnexBBufferReader::remainedBytes() const
{
    // For null data both pointers are null, which gives 0.
    return static_cast<unsigned long>(m_end - m_cursor);
}

AvccBufferWriter::AvccBufferWriter(unsigned char* buffer, unsigned long capacity)
    : m_cursor(buffer), m_end(buffer ? buffer + capacity : nullptr)
{}

bool AvccBufferWriter::writeNalu(unsigned char const* nal, unsigned long size)
{
    // The room for the length is tested before it is subtracted; the unsigned difference would
    // otherwise wrap and let a write through.
    if (!nal || size == 0 || size > 0xffffffffUL || remainedBytes() < kStartCodeSize ||
        remainedBytes() - kStartCodeSize < size) {
        return false;
    }
    // Most significant byte first: a size of 300 (0x12C) is written as 00 00 01 2C.
    m_cursor[0] = static_cast<unsigned char>(size >> 24);
    m_cursor[1] = static_cast<unsigned char>(size >> 16);
    m_cursor[2] = static_cast<unsigned char>(size >> 8);
    m_cursor[3] = static_cast<unsigned char>(size);
    std::memcpy(m_cursor + kStartCodeSize, nal, size);
    m_cursor += kStartCodeSize + size;
    return true;
}

unsigned long AvccBufferWriter::remainedBytes() const
{
    return static_cast<unsigned long>(m_end - m_cursor);
}

platform::media::SampleBuffer* createH264AvccBuffer(unsigned char const* nal, unsigned long size,
                                                    platform::codec::H264FormatDescription const* format,
                                                    unsigned long timestamp)
{
    // The braces make a list of one unit, so the checks of the other overload apply here as well.
    return createH264AvccBuffer({{nal, size}}, format, timestamp);
}

platform::media::SampleBuffer*
createH264AvccBuffer(std::vector<std::pair<unsigned char const*, unsigned long>> const& units,
                     platform::codec::H264FormatDescription const* format, unsigned long timestamp)
{
    namespace pm = platform::media;
    unsigned long total = 0;
    for (auto const& unit : units) {
        if (!unit.first || unit.second == 0 || unit.second > 0xffffffffUL - kStartCodeSize - total) {
            throw std::invalid_argument("Invalid input argument(s).");
        }
        // Slices of 1000 and 500 bytes need 1004 + 504 = 1508 bytes.
        total += unit.second + kStartCodeSize;
    }
    if (units.empty() || !format) {
        throw std::invalid_argument("Invalid input argument(s).");
    }
    pm::Ref<pm::BlockBuffer> bytes;
    try {
        bytes = pm::Ref<pm::BlockBuffer>::adopt(pm::BlockBuffer::create(total));
    } catch (std::exception const& failure) {
        throw std::runtime_error(std::string("Failed to create block buffer. Status: ") + failure.what());
    }
    unsigned char* const data = bytes->dataPointer(0, nullptr);
    if (!data) {
        throw std::runtime_error("FFailed to get block buffer data pointer. Status: no data");
    }
    AvccBufferWriter writer(data, total);
    for (auto const& unit : units) {
        writer.writeNalu(unit.first, unit.second);
    }
    // Checked before the cast to a signed 64-bit value, which would turn a larger timestamp
    // negative.
    if (timestamp > static_cast<unsigned long>(INT64_MAX)) {
        throw std::runtime_error("Failed to set timestamp for sample buffer. Status: out of range");
    }
    try {
        // With a scale of 1000, a timestamp of 1500 is presented at 1.5 seconds.
        return pm::SampleBuffer::createForBlockBuffer(bytes.get(), format->videoFormat(),
                                                      pm::MediaTime::make(std::int64_t(timestamp), 1000));
    } catch (std::exception const& failure) {
        throw std::runtime_error(std::string("Failed to create sample buffer. Status: ") + failure.what());
    }
}

// Stops at the first unit that qualifies, wherever it stands: a delimiter followed by 0x67 gives
// true, a lone 0x41 (a non-IDR slice) gives false, and so does null data.
bool startsDecodableRun(unsigned char const* data, unsigned long size)
{
    AnnexBBufferReader reader(data, size);
    unsigned char const* nal = nullptr;
    unsigned long nalSize = 0;
    while (reader.findNextNalu(&nal, &nalSize)) {
        // An empty unit has no header byte; nal[0] would be the first byte of the next start code.
        if (nalSize == 0) {
            continue;
        }
        int const type = nal[0] & 0x1f;
        if (type == nal_type::idrSlice || type == nal_type::sequenceParameterSet ||
            type == nal_type::pictureParameterSet) {
            return true;
        }
    }
    return false;
}

} // namespace core::media::decoder
