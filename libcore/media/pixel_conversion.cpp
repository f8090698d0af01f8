/*
 * Turns a platform pixel buffer into a requested engine format, copying pixels only when the
 * layouts differ. A request is first mapped to a platform layout; if the source already has it,
 * the caller gets another reference to the same memory. Otherwise a converter is looked up by
 * source layout and target format, a destination of the same size comes from the factory, and both
 * buffers stay locked while libyuv writes from one to the other.
 */
#include "libcore/media/pixel_conversion.h"

#include "libcore/media/pixel_buffer_factory.h"

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>

#include <map>
#include <stdexcept>
#include <utility>

namespace core::media {

namespace {

namespace layouts = platform::media::pixel_format;
using LockMode = platform::media::PixelBuffer::LockMode;

using Converter = int (*)(std::uint8_t const* source, int sourceStride, std::uint8_t* destination,
                          int destinationStride, int width, int height);

// libyuv names layouts by the little-endian word, so our "ARGB32" (bytes B, G, R, A) is its ARGB and our "ARGB"
// (bytes A, R, G, B) is its BGRA.
Converter findConverter(platform::media::FourCC from, PixelFormat to)
{
    // The target half of the key is the exact engine format, so formats that share a layout do not
    // share an entry: from BGRA, VUY2 is found but UYVY is not.
    static std::map<std::pair<platform::media::FourCC, PixelFormat>, Converter> const converters{
        {{layouts::BGRA, PixelFormat::ARGB}, &libyuv::BGRAToARGB},
        {{layouts::BGRA, PixelFormat::VUY2}, &libyuv::ARGBToUYVY},
        {{layouts::ARGB, PixelFormat::ARGB32}, &libyuv::ARGBToBGRA},
    };
    auto const it = converters.find({from, to});
    return it == converters.end() ? nullptr : it->second;
}

// Holds a lock for the scope of a conversion.
class Locked
{
public:
    Locked(platform::media::PixelBuffer& buffer, LockMode mode) : m_buffer(buffer), m_mode(mode)
    {
        // A throw here leaves the object unconstructed, so the destructor does not run and a lock
        // that was never taken is not released.
        if (!m_buffer.lockBaseAddress(m_mode)) {
            throw std::runtime_error("The pixel memory cannot be reached.");
        }
    }
    ~Locked() { m_buffer.unlockBaseAddress(m_mode); }
    Locked(Locked const&) = delete;
    Locked& operator=(Locked const&) = delete;

private:
    platform::media::PixelBuffer& m_buffer;
    LockMode m_mode;
};

} // namespace

// Writes the layout only when it returns true; on false the caller's value stays as it was, so
// test the result before reading it.
bool platformLayoutOf(PixelFormat format, PlatformLayout* layout)
{
    // The engine pads packed rows to whole 32-bit words; its planar layouts are unpadded, except NV12, whose
    // planes are both as wide as the width rounded up to even.
    switch (format) {
    case PixelFormat::ARGB32:
    case PixelFormat::ARGB32_Premultiplied:
    case PixelFormat::RGB32:
    case PixelFormat::BGRX:
        *layout = {layouts::BGRA, 4};
        return true;
    case PixelFormat::ARGB:
        *layout = {layouts::ARGB, 4};
        return true;
    case PixelFormat::ABGR32:
        *layout = {layouts::ABGR, 4};
        return true;
    case PixelFormat::RGB24:
        *layout = {layouts::BGR24, 4};
        return true;
    case PixelFormat::RGB555:
        *layout = {layouts::RGB555LE, 4};
        return true;
    case PixelFormat::RGB565:
        *layout = {layouts::RGB565LE, 4};
        return true;
    case PixelFormat::YUY2:
    case PixelFormat::YVYU:
        *layout = {layouts::YUYV, 4};
        return true;
    case PixelFormat::VUY2:
    case PixelFormat::UYVY:
        *layout = {layouts::UYVY, 4};
        return true;
    case PixelFormat::I420:
    case PixelFormat::IYUV:
    case PixelFormat::YV12:
        *layout = {layouts::I420, 1};
        return true;
    case PixelFormat::YV16:
        *layout = {layouts::I422, 1};
        return true;
    case PixelFormat::NV12:
        *layout = {layouts::NV12, 2};
        return true;
    case PixelFormat::UYVA:
        *layout = {layouts::UYVA, 1};
        return true;
    default:
        return false;
    }
}

PixelBufferRef convert(PixelBufferFactory& factory, platform::media::PixelBuffer& source, PixelFormat format)
{
    PlatformLayout target;
    // Layouts are compared, not engine formats: a BGRA buffer asked for as RGB32 comes back as
    // itself, sharing its pixels with the caller's source.
    if (platformLayoutOf(format, &target) && target.format == source.pixelFormat()) {
        return PixelBufferRef::retain(&source);
    }
    Converter const converter = findConverter(source.pixelFormat(), format);
    if (converter == nullptr) {
        throw std::invalid_argument("Unsupported video format conversion.");
    }
    // Declared before the locks so that it is destroyed after them: if the second lock throws, the
    // source is unlocked first and the new buffer is then released.
    PixelBufferRef converted = factory.create(source.width(), source.height(), format);
    Locked const from(source, LockMode::ReadOnly);
    Locked const to(*converted.get(), LockMode::ReadWrite);
    // Each side passes its own bytesPerRow, since the source's rows may be padded differently from
    // the factory's.
    converter(source.baseAddress(), int(source.bytesPerRow()), converted->baseAddress(), int(converted->bytesPerRow()),
              source.width(), source.height());
    return converted;
}

} // namespace core::media
