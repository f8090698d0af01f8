#pragma once

#include "libcore/media/pixel_format.h"
#include "libcore/media/ref_object.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace core::media {

// One frame's worth of raw pixel memory in any pixel format, counted intrusively (the count starts at 1 and the
// last release() deletes the buffer). The memory comes from the allocator the buffer was built with, normally a
// PixelBufferFactory's cache, or from a plain array of its own when it was built with neither function.
class PixelBuffer : public RefObject, public video::render::IUploadFrame
{
public:
    using Allocator = std::function<void*(std::uint64_t byteCount)>;
    using Deallocator = std::function<void(void* memory)>;

    // Throws std::invalid_argument for a width the format cannot hold, a height below 1 or only one of the two
    // functions, and std::runtime_error when the memory cannot be had; no memory is kept in either case.
    PixelBuffer(int width, int height, PixelFormat format, Allocator allocator, Deallocator deallocator);
    ~PixelBuffer() override;

    int width() const override;
    int height() const override;
    // Every plane has the row stride of the format, except the alpha plane (1) of "UYVA", one byte per pixel.
    int stride(int plane) const override;
    PixelFormat format() const override;
    std::uint8_t const* data() const override;
    std::size_t bufferSize() const override;
    std::chrono::milliseconds startTime() const override;
    std::chrono::milliseconds endTime() const override;

    std::uint8_t* data();
    std::uint8_t const* constData() const;

    void setTimes(std::chrono::milliseconds const& start, std::chrono::milliseconds const& end);

    // Returns a buffer in the requested format that the caller releases: this very buffer with one more reference
    // when the format is its own, otherwise a new one whose memory comes from the same allocator (times 0).
    // Throws std::invalid_argument for a pair of formats that has no converter.
    PixelBuffer* convert(PixelFormat format);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media
