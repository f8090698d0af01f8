/*
 * Presents a frame's bytes as an ordered list of memory blocks and finds the block that holds a
 * given byte. Both factories fill the same Impl: a buffer with its own memory is a list of one
 * segment, so readers need no second case. segmentAt does the search, dataPointer turns its answer
 * into an address, and isRangeContiguous builds on dataPointer. The list does not change after
 * construction, so readers take no lock.
 */
#include "platform/media/block_buffer.h"

#include <new>
#include <stdexcept>
#include <string>

namespace platform::media {

struct BlockBuffer::Impl
{
    std::vector<Segment> segments;
    std::unique_ptr<std::uint8_t[]> ownedBlock;
    std::size_t length = 0;

    ~Impl()
    {
        // A block from create() has no release callback and is skipped here; ownedBlock frees it
        // after this body has run.
        for (Segment& segment : segments) {
            if (segment.release) {
                segment.release();
            }
        }
    }

    // The segment that holds the byte at offset, and where that segment starts in the buffer's byte order.
    Segment const* segmentAt(std::size_t offset, std::size_t* segmentStart) const
    {
        std::size_t start = 0;
        for (Segment const& segment : segments) {
            // The subtraction cannot wrap: start only grows past a segment when offset lies at or
            // beyond its end. With segments of 100 and 50 bytes, offset 120 misses the first, then
            // 120 - 100 = 20 falls in the second; offset 150 finds none.
            if (offset - start < segment.length) {
                *segmentStart = start;
                return &segment;
            }
            start += segment.length;
        }
        return nullptr;
    }
};

BlockBuffer::BlockBuffer(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

BlockBuffer::~BlockBuffer() = default;

BlockBuffer* BlockBuffer::create(std::size_t length)
{
    if (length == 0) {
        throw std::invalid_argument("A block buffer must hold at least one byte.");
    }
    auto impl = std::make_unique<Impl>();
    impl->ownedBlock.reset(new (std::nothrow) std::uint8_t[length]());
    if (!impl->ownedBlock) {
        throw std::runtime_error("Out of memory for a block buffer of " + std::to_string(length) + " bytes.");
    }
    Segment segment;
    segment.data = impl->ownedBlock.get();
    segment.length = length;
    impl->segments.push_back(std::move(segment));
    impl->length = length;
    return new BlockBuffer(std::move(impl));
}

BlockBuffer* BlockBuffer::createWithSegments(std::vector<Segment> segments)
{
    if (segments.empty()) {
        throw std::invalid_argument("A block buffer needs at least one block of memory.");
    }
    std::size_t total = 0;
    for (std::size_t index = 0; index < segments.size(); ++index) {
        if (!segments[index].data || segments[index].length == 0) {
            throw std::invalid_argument("Block " + std::to_string(index) + " of a block buffer is null or empty.");
        }
        if (__builtin_add_overflow(total, segments[index].length, &total)) {
            throw std::invalid_argument("The blocks of a block buffer are larger than memory.");
        }
    }
    auto impl = std::make_unique<Impl>();
    // From here ~Impl runs the release callbacks. The checks above throw before this move, so they
    // run none.
    impl->segments = std::move(segments);
    impl->length = total;
    return new BlockBuffer(std::move(impl));
}

std::size_t BlockBuffer::dataLength() const
{
    return d->length;
}

std::uint8_t* BlockBuffer::dataPointer(std::size_t offset, std::size_t* lengthAtOffset) const
{
    std::size_t start = 0;
    Segment const* segment = d->segmentAt(offset, &start);
    if (!segment) {
        if (lengthAtOffset) {
            *lengthAtOffset = 0;
        }
        return nullptr;
    }
    if (lengthAtOffset) {
        *lengthAtOffset = segment->length - (offset - start);
    }
    return segment->data + (offset - start);
}

bool BlockBuffer::isRangeContiguous(std::size_t offset, std::size_t length) const
{
    std::size_t available = 0;
    // A length of 0 is contiguous at an offset inside the buffer, but not at its end, where
    // dataPointer gives null.
    return dataPointer(offset, &available) && length <= available;
}

} // namespace platform::media
