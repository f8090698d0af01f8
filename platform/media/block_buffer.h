#pragma once

#include "platform/media/media_object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::media {

// Bytes of one frame, such as a JPEG picture, made of one or more blocks of memory that follow each other in
// the buffer's byte order but not necessarily in memory. The bytes are never copied.
class BlockBuffer final : public MediaObject
{
public:
    // One block of lent memory.
    struct Segment
    {
        std::uint8_t* data = nullptr;
        std::size_t length = 0;
        // Runs once, when the last reference to the buffer goes.
        std::function<void()> release;
    };

    // One zeroed block of its own. The caller owns the one reference. Throws std::invalid_argument for a length of
    // 0 and std::runtime_error when the memory cannot be had.
    static BlockBuffer* create(std::size_t length);
    // Over lent blocks, in byte order. Throws std::invalid_argument, leaving every block to the caller, when there
    // is no block, or a block is null or empty.
    static BlockBuffer* createWithSegments(std::vector<Segment> segments);

    std::size_t dataLength() const;
    // The byte at offset and how many bytes follow it in the same block (lengthAtOffset, may be null). Null when
    // the offset is not inside the buffer.
    std::uint8_t* dataPointer(std::size_t offset, std::size_t* lengthAtOffset) const;
    // Whether length bytes from offset lie in one block; false for a range that leaves the buffer.
    bool isRangeContiguous(std::size_t offset, std::size_t length) const;

private:
    struct Impl;

    explicit BlockBuffer(std::unique_ptr<Impl> impl);
    ~BlockBuffer() override;

    std::unique_ptr<Impl> d;
};

} // namespace platform::media
