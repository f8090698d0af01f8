/*
 * Describes, for each supported pixel format, which kernel converts it and how its planes lie in a
 * frame. Each builder starts from a common BGRA8 description and adds small functions that answer
 * for a frame size and plane index, so one description serves frames of differing sizes. The
 * lookup at the end picks the builder for a format.
 */
#include "libcore/video/metal/image_converter/image_converter_formats.h"

#include "libcore/log/log_wrapper.h"

#include <QTextStream>

#include <vulkan/vulkan.h>

namespace core::video::render {

// The header spells these values as plain numbers and does not include Vulkan's; a number that
// differs from Vulkan's stops the build here.
static_assert(kConverterFormatBGRA8 == VK_FORMAT_B8G8R8A8_UNORM);
static_assert(kConverterFormatRGBA8 == VK_FORMAT_R8G8B8A8_UNORM);
static_assert(kConverterFormatR8 == VK_FORMAT_R8_UNORM);
static_assert(kConverterFormatRG8 == VK_FORMAT_R8G8_UNORM);

namespace {

using media::PixelFormat;

ConverterFormat kernelFormat(PixelFormat format, char const* kernel)
{
    ConverterFormat result(format, kConverterFormatBGRA8);
    result.setConverterFunctionName(QString::fromLatin1(kernel));
    return result;
}

// A 4:2:2 plane: one texel for each pair of pixels; an odd last column has a pair of its own.
QSize packed422Size(QSize frameSize)
{
    return QSize((frameSize.width() + 1) / 2, frameSize.height());
}

} // namespace

// A 1920 x 1080 frame gives 960 x 540 chroma texels of two bytes each.
QSize NV12::inputTextureSize(QSize frameSize, int plane)
{
    return plane == 0 ? frameSize : QSize(frameSize.width() / 2, frameSize.height() / 2);
}

ConverterFormat imageConverterRGB32()
{
    ConverterFormat result = kernelFormat(PixelFormat::RGB32, "convertFromRGB32");
    result.setInputTextureFormat([](int) { return kConverterFormatRGBA8; });
    result.setSupportsFormat([](PixelFormat other) {
        return other == PixelFormat::ARGB32_Premultiplied || other == PixelFormat::ARGB32 ||
               other == PixelFormat::RGB32;
    });
    return result;
}

ConverterFormat imageConverterVUY2()
{
    ConverterFormat result = kernelFormat(PixelFormat::VUY2, "convertFromUYVY");
    // A 1920 x 1080 frame becomes 960 x 1080 texels; at four bytes each, a row is 3840 bytes, two
    // for each pixel.
    result.setInputTextureSize([](QSize size, int) { return packed422Size(size); });
    result.setInputTextureFormat([](int) { return kConverterFormatRGBA8; });
    result.setSupportsFormat(
        [](PixelFormat other) { return other == PixelFormat::VUY2 || other == PixelFormat::UYVY; });
    return result;
}

ConverterFormat imageConverterNV12()
{
    ConverterFormat result = kernelFormat(PixelFormat::NV12, "convertFromNV12");
    result.setInputTextureCount(2);
    result.setInputTextureSize(&NV12::inputTextureSize);
    // Chroma follows luma with no gap: at 1920 x 1080 it starts at byte 2073600. The sides are
    // widened before the multiplication, so the product is not formed in int.
    result.setInputTextureByteOffset([](QSize size, int plane) -> unsigned long {
        return plane == 0 ? 0ul : static_cast<unsigned long>(size.width()) * static_cast<unsigned long>(size.height());
    });
    result.setInputTextureFormat([](int plane) { return plane == 0 ? kConverterFormatR8 : kConverterFormatRG8; });
    result.setTextureUnpackAlignment([](int plane) { return plane == 0 ? 1 : 2; });
    return result;
}

ConverterFormat imageConverterUYVA()
{
    ConverterFormat result = kernelFormat(PixelFormat::UYVA, "convertFromUYVA");
    result.setInputTextureCount(2);
    result.setInputTextureSize([](QSize size, int plane) { return plane == 0 ? packed422Size(size) : size; });
    // Alpha starts after two bytes for each pixel of the 4:2:2 plane: byte 4147200 at 1920 x 1080.
    result.setInputTextureByteOffset([](QSize size, int plane) -> unsigned long {
        return plane == 1 ? 2ul * static_cast<unsigned long>(size.width()) * static_cast<unsigned long>(size.height())
                          : 0ul;
    });
    result.setInputTextureFormat([](int plane) { return plane == 1 ? kConverterFormatR8 : kConverterFormatRGBA8; });
    // Strides are in bytes: 3840 and 1920 for a width of 1920; -1 answers for a plane index the
    // format does not have.
    result.setInputTextureLineStride([](QSize size, int plane) {
        return plane == 0 ? 2 * size.width() : plane == 1 ? size.width() : -1;
    });
    return result;
}

ConverterFormat getImageConverterFormat(PixelFormat format)
{
    // Formats that share a builder share its description: UYVY gets the one made for VUY2, whose
    // supports-format function accepts both.
    switch (format) {
    case PixelFormat::ARGB32_Premultiplied:
    case PixelFormat::ARGB32:
    case PixelFormat::ARGB:
        return imageConverterRGB32();
    case PixelFormat::VUY2:
    case PixelFormat::UYVY:
        return imageConverterVUY2();
    case PixelFormat::NV12:
        return imageConverterNV12();
    case PixelFormat::UYVA:
        return imageConverterUYVA();
    default:
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
            << "Metal Image Converter: no converter for the format: " << static_cast<int>(format);
        // The converter factory tests for this Unknown format and returns null on it.
        return ConverterFormat(PixelFormat::Unknown, kConverterFormatBGRA8);
    }
}

} // namespace core::video::render
