#pragma once

#include "camera_extension/frame_description.h"
#include "platform/media/media_object.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/pixel_buffer_pool.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The extension's pictures are the platform's pixel buffers: the waiting picture and resized frames come from a pool
// of heap blocks, and the main program's frames are its shared memory mapped here and read in place. Their memory is
// reached between lockBaseAddress and unlockBaseAddress only.
namespace camera_extension {

namespace media = platform::media;
using platform::media::PixelBufferPool;
using platform::media::Ref;

// Rows padded to 64 bytes, as the main program's shared-memory frames are.
constexpr std::size_t kFrameRowAlignment = 64;

// kCVReturnWouldExceedAllocationThreshold and kCVReturnInvalidPool, the codes the media framework answers with.
constexpr int kWouldExceedAllocationThreshold = -6689;
constexpr int kInvalidPool = -6690;

// A pool of 'BGRA' (or another known layout) pictures with 64-byte rows; null for a size below 1 x 1 or an unknown
// layout.
std::shared_ptr<PixelBufferPool> createPixelBufferPool(std::uint32_t pixelFormat, int width, int height);

// 0 and a buffer, or an error code and null: kWouldExceedAllocationThreshold while allocationThreshold buffers of the
// pool are out (0: no bound), so that a consumer that stops giving them back costs frames, not memory; kInvalidPool
// for a null pool or when no memory can be had.
int createPixelBuffer(PixelBufferPool* pool, std::size_t allocationThreshold, Ref<media::PixelBuffer>& buffer);

// A picture over memory that somebody else keeps (a mapped frame of the sink), nothing copied; `keeper` is held for
// as long as the picture lives. Null for a size below 1 x 1, an unknown layout or rows shorter than the width.
Ref<media::PixelBuffer> wrapPixelBuffer(std::uint32_t pixelFormat, int width, int height, std::size_t bytesPerRow,
                                        std::uint8_t* memory, std::shared_ptr<void const> keeper);

// Holds a read-write lock on a picture for the scope: baseAddress() is the memory meanwhile. locked() is false when
// the memory could not be reached.
class PixelBufferLock
{
public:
    explicit PixelBufferLock(media::PixelBuffer& buffer)
        : buffer_(buffer), locked_(buffer.lockBaseAddress(media::PixelBuffer::LockMode::ReadWrite))
    {}
    ~PixelBufferLock()
    {
        if (locked_)
            buffer_.unlockBaseAddress(media::PixelBuffer::LockMode::ReadWrite);
    }
    PixelBufferLock(PixelBufferLock const&) = delete;
    PixelBufferLock& operator=(PixelBufferLock const&) = delete;

    bool locked() const { return locked_; }

private:
    media::PixelBuffer& buffer_;
    bool locked_;
};

} // namespace camera_extension
