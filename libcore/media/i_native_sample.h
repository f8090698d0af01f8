#pragma once

#include "libcore/media/pixel_format.h"
#include "libcore/media/plane.h"

#include <QSize>

#include <chrono>
#include <cstddef>
#include <cstdint>

class QImage;

namespace core::media {

// A platform capture buffer seen through the system's own terms.
class INativeSample
{
public:
    virtual ~INativeSample() = default;

    virtual QSize size() const = 0;
    virtual bool isValid() const = 0;
    virtual PixelFormat format() const = 0;
    // Makes the image a view of the pixels; the pixels are mapped, never copied.
    virtual bool mapToImage(QImage& image) = 0;
    virtual std::uint8_t const* buffer() const = 0;
    virtual std::uint32_t byteCount() const = 0;
    virtual int stride(int plane) const = 0;
    virtual std::size_t planeCount() const = 0;
    virtual Plane plane(int plane) const = 0;
    virtual bool lockData() const = 0;
    virtual bool unlockData() const = 0;
    virtual std::chrono::milliseconds startTimestamp() const = 0;
    virtual std::chrono::milliseconds endTimestamp() const = 0;
    virtual void setEndTime(std::chrono::milliseconds const& time) = 0;
};

} // namespace core::media
