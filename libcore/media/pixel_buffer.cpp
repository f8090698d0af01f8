#include "libcore/media/pixel_buffer.h"

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>

#include <limits>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace core::media {

namespace {

using Converter = int (*)(std::uint8_t const* source, int sourceStride, std::uint8_t* destination,
                          int destinationStride, int width, int height);

// libyuv names layouts by the little-endian word, so our "ARGB32" (bytes B, G, R, A) is its ARGB and our "ARGB"
// (bytes A, R, G, B) is its BGRA.
Converter findConverter(PixelFormat from, PixelFormat to)
{
    static std::map<std::pair<PixelFormat, PixelFormat>, Converter> const converters{
        {{PixelFormat::ARGB32, PixelFormat::ARGB}, &libyuv::BGRAToARGB},
        {{PixelFormat::ARGB32, PixelFormat::VUY2}, &libyuv::ARGBToUYVY},
        {{PixelFormat::ARGB, PixelFormat::ARGB32}, &libyuv::ARGBToBGRA},
    };
    auto const it = converters.find({from, to});
    return it == converters.end() ? nullptr : it->second;
}

// The buffer size is kept as a 32-bit signed count; a frame beyond that is no frame this system can carry.
// calculateByteCount already refuses sizes that do not fit 32 bits at all.
std::int32_t checkedBufferSize(int width, int height, PixelFormat format)
{
    unsigned const byteCount = calculateByteCount(width, height, format);
    if (byteCount > unsigned(std::numeric_limits<std::int32_t>::max())) {
        throw std::invalid_argument("Frame is too large.");
    }
    return std::int32_t(byteCount);
}

} // namespace

struct PixelBuffer::Impl
{
    PixelBuffer* owner = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;
    std::int32_t bufferSize = 0;
    PixelFormat format = PixelFormat::Unknown;
    Allocator allocator;
    Deallocator deallocator;
    std::uint8_t* data = nullptr;
    std::chrono::milliseconds startTime{0};
    std::chrono::milliseconds endTime{0};
};

PixelBuffer::PixelBuffer(int width, int height, PixelFormat format, Allocator allocator, Deallocator deallocator)
    : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->width = width;
    d->height = height;
    d->format = format;
    d->allocator = std::move(allocator);
    d->deallocator = std::move(deallocator);

    if (!isValidWidth(format, width)) {
        throw std::invalid_argument("Invalid frame width.");
    }
    if (height < 1) {
        throw std::invalid_argument("Frame height must be more then zero.");
    }
    d->bufferSize = checkedBufferSize(width, height, format);
    d->stride = std::int32_t(calculateStride(format, unsigned(width)));

    bool const hasAllocator = bool(d->allocator);
    if (hasAllocator != bool(d->deallocator)) {
        throw std::invalid_argument("Invalid deallocator or allocator pointer.");
    }
    if (hasAllocator) {
        d->data = static_cast<std::uint8_t*>(d->allocator(std::uint64_t(d->bufferSize)));
    } else {
        d->data = new (std::nothrow) std::uint8_t[std::size_t(d->bufferSize)];
    }
    // Nothing downstream checks the pointer before writing a whole frame through it, so a failed allocation
    // has to stop here.
    if (d->data == nullptr && d->bufferSize > 0) {
        throw std::runtime_error("Failed to allocate " + std::to_string(d->bufferSize) + " bytes of pixel memory.");
    }
}

PixelBuffer::~PixelBuffer()
{
    if (d->deallocator) {
        d->deallocator(d->data);
    } else {
        delete[] d->data;
    }
}

int PixelBuffer::width() const
{
    return d->width;
}

int PixelBuffer::height() const
{
    return d->height;
}

int PixelBuffer::stride(int plane) const
{
    if (d->format == PixelFormat::UYVA) {
        return UYVA::stride(d->format, d->width, plane);
    }
    return d->stride;
}

PixelFormat PixelBuffer::format() const
{
    return d->format;
}

std::uint8_t const* PixelBuffer::data() const
{
    return d->data;
}

std::size_t PixelBuffer::bufferSize() const
{
    return std::size_t(d->bufferSize);
}

std::chrono::milliseconds PixelBuffer::startTime() const
{
    return d->startTime;
}

std::chrono::milliseconds PixelBuffer::endTime() const
{
    return d->endTime;
}

std::uint8_t* PixelBuffer::data()
{
    return d->data;
}

std::uint8_t const* PixelBuffer::constData() const
{
    return d->data;
}

void PixelBuffer::setTimes(std::chrono::milliseconds const& start, std::chrono::milliseconds const& end)
{
    d->startTime = start;
    d->endTime = end;
}

PixelBuffer* PixelBuffer::convert(PixelFormat format)
{
    if (format == d->format) {
        aquire();
        return this;
    }
    Converter const converter = findConverter(d->format, format);
    if (converter == nullptr) {
        throw std::invalid_argument("Unsupported video format conversion.");
    }
    // A cached buffer converts into a cached buffer: the target takes its memory where this one did.
    auto* const target = new PixelBuffer(d->width, d->height, format, d->allocator, d->deallocator);
    converter(d->data, d->stride, target->data(), int(calculateStride(format, unsigned(d->width))), d->width,
              d->height);
    return target;
}

} // namespace core::media
