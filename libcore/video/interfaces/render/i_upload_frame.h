#pragma once

#include "libcore/media/pixel_format.h"
#include "libcore/media/plane.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace core::video::render {

// A frame in main memory that a render back-end can convert or upload into one of its samples.
class IUploadFrame
{
public:
    virtual ~IUploadFrame() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual std::chrono::milliseconds startTime() const = 0;
    virtual std::chrono::milliseconds endTime() const = 0;
    virtual bool flipVertical() const { return false; }
    virtual media::PixelFormat format() const = 0;
    virtual media::YUVColorSpace yuvColorSpace() const { return media::YUVColorSpace::Default; }
    // Bytes per row of a plane; -1 asks for the stride of the whole buffer (its first plane).
    virtual int stride(int plane) const { return 0; }
    virtual int planeCount() const { return 0; }
    virtual media::Plane plane(int plane) const { return {}; }
    virtual std::uint8_t const* data() const = 0;
    virtual std::size_t bufferSize() const = 0;
};

} // namespace core::video::render
