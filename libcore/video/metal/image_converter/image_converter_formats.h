#pragma once

#include "libcore/media/pixel_format.h"
#include "libcore/video/interfaces/render/converter_format.h"

#include <QSize>

// The conversions of the Vulkan back-end (render type "Metal"). The texture formats in these descriptions are
// Vulkan formats (VkFormat values): the output is always VK_FORMAT_B8G8R8A8_UNORM; the input planes' formats say
// how many bytes a pixel of the plane takes and where its planes lie in a frame. The converter itself copies every
// plane into images of four-byte texels, which the CPU rasterisers fetch fastest (NV12's luma paired with its
// chroma), and copies RGB32 frames into the output without a kernel.
//
// The 4:2:2 format (B8G8R8G8_422) has no place here: lavapipe does not offer it, so a UYVY plane is an R8G8B8A8
// plane of half the width (rounded up) whose texels are the bytes U, Y0, V, Y1 of a pair of pixels, and the kernel
// picks the luma of its column.
namespace core::video::render {

// The Vulkan formats the descriptions name.
constexpr unsigned kConverterFormatBGRA8 = 44; // VK_FORMAT_B8G8R8A8_UNORM
constexpr unsigned kConverterFormatRGBA8 = 37; // VK_FORMAT_R8G8B8A8_UNORM
constexpr unsigned kConverterFormatR8 = 9;     // VK_FORMAT_R8_UNORM
constexpr unsigned kConverterFormatRG8 = 16;   // VK_FORMAT_R8G8_UNORM

namespace NV12 {
// Plane 0 is the frame's size, plane 1 (interleaved chroma) half of it, sides rounded down.
QSize inputTextureSize(QSize frameSize, int plane);
} // namespace NV12

// The description of a conversion for the Vulkan back-end's converter. A pixel format that it does not convert
// logs "Metal Image Converter: no converter for the format: <number>" and gives a description whose format is
// Unknown (0).
ConverterFormat getImageConverterFormat(media::PixelFormat format);

// ARGB32 and its premultiplied form, RGB32: one BGRA plane, kernel "convertFromRGB32".
ConverterFormat imageConverterRGB32();
// '2vuy' (VUY2) and UYVY: one 4:2:2 plane, kernel "convertFromUYVY".
ConverterFormat imageConverterVUY2();
// NV12: luma, then interleaved chroma of half the size, kernel "convertFromNV12".
ConverterFormat imageConverterNV12();
// UYVA: a 4:2:2 plane and then an alpha plane of a byte a pixel, kernel "convertFromUYVA".
ConverterFormat imageConverterUYVA();

} // namespace core::video::render
