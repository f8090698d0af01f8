#pragma once

#include "camera_extension/frame_description.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace camera_extension {

// One picture with memory of its own. Rows are padded to 64 bytes, as the shared-memory buffers of the main
// program are.
class PixelBuffer
{
public:
    PixelBuffer(std::uint32_t pixelFormat, int width, int height);
    // A picture over memory that the caller keeps alive (a mapped frame of the sink): nothing is copied.
    PixelBuffer(std::uint32_t pixelFormat, int width, int height, std::size_t bytesPerRow, std::uint8_t* memory);
    ~PixelBuffer();
    PixelBuffer(PixelBuffer const&) = delete;
    PixelBuffer& operator=(PixelBuffer const&) = delete;

    std::uint32_t pixelFormat() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t bytesPerRow() const { return bytesPerRow_; }
    std::uint8_t* baseAddress() const { return memory_; }

private:
    std::uint32_t format_;
    int width_;
    int height_;
    std::size_t bytesPerRow_;
    std::uint8_t* memory_;
    bool owned_;
};

// Pixel buffers of one format and size, reused once their last holder lets go. At most `allocationThreshold`
// buffers are out at once, so a consumer that stops giving them back costs frames, not memory.
class PixelBufferPool
{
public:
    // kCVReturnWouldExceedAllocationThreshold, the code the media framework answers with.
    static constexpr int kWouldExceedAllocationThreshold = -6689;
    static constexpr int kInvalidPool = -6690;

    // Null for a size below 1 x 1.
    static std::shared_ptr<PixelBufferPool> create(std::uint32_t pixelFormat, int width, int height);
    ~PixelBufferPool();

    // 0 and a buffer, or an error code and null.
    int createPixelBuffer(std::size_t allocationThreshold, std::shared_ptr<PixelBuffer>& buffer);

    int width() const;
    int height() const;

private:
    struct Shared;
    explicit PixelBufferPool(std::shared_ptr<Shared> shared);
    std::shared_ptr<Shared> shared_;
};

} // namespace camera_extension
