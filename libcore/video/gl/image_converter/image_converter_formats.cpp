#include "libcore/video/gl/image_converter/image_converter.h"

#include <qopengl.h>

#include <QSize>
#include <QString>

namespace core::gl {

namespace {

using media::PixelFormat;
using video::render::ConverterFormat;

constexpr char vertexProgram[] = ":/shaders/image_converter/texture.vsh";

ConverterFormat programFormat(PixelFormat format, char const* fragmentProgram)
{
    ConverterFormat result(format, GL_RGBA);
    result.setVertexShaderSourceFile(QString::fromLatin1(vertexProgram));
    result.setFragmentShaderSourceFile(QStringLiteral(":/shaders/image_converter/%1.fsh").arg(fragmentProgram));
    result.setConverterFunctionName(QString::fromLatin1(fragmentProgram));
    return result;
}

// One packed input of the frame size whose bytes are uploaded in uploadFormat.
ConverterFormat packedFormat(PixelFormat format, char const* fragmentProgram, unsigned textureFormat,
                             unsigned uploadFormat, int alignment)
{
    ConverterFormat result = programFormat(format, fragmentProgram);
    result.setInputTextureFormat([textureFormat](int) { return textureFormat; });
    result.setUploadTextureFormat([uploadFormat](int) { return uploadFormat; });
    result.setTextureUnpackAlignment([alignment](int) { return alignment; });
    return result;
}

// Two pixels in one RGBA texel (the 4:2:2 packings); an odd last column has no texel of its own.
ConverterFormat packed422Format(PixelFormat format, char const* fragmentProgram)
{
    ConverterFormat result = programFormat(format, fragmentProgram);
    result.setInputTextureSize([](QSize size, int) { return QSize(size.width() / 2, size.height()); });
    return result;
}

// The planar entries read their planes one after another from the byte offsets, so the planes are tightly
// packed, and so are their rows: the frame's own stride is that of the first plane and would misplace the rows
// of the smaller chroma planes.
ConverterFormat planarFormat(PixelFormat format, char const* fragmentProgram, int count)
{
    ConverterFormat result = programFormat(format, fragmentProgram);
    result.setInputTextureCount(count);
    result.setInputTextureLineStride([](QSize, int) { return 0; });
    return result;
}

// Y, then the two chroma planes of chromaSize; vFirst puts V before U in the frame.
ConverterFormat yuvPlanarFormat(PixelFormat format, QSize (*chromaSize)(QSize), bool vFirst)
{
    ConverterFormat result = planarFormat(format, "i420_to_argb32", 3);
    result.setInputTextureSize([chromaSize](QSize size, int plane) { return plane == 0 ? size : chromaSize(size); });
    result.setInputTextureByteOffset([chromaSize, vFirst](QSize size, int plane) -> unsigned long {
        auto const luma = static_cast<unsigned long>(size.width()) * static_cast<unsigned long>(size.height());
        QSize const chroma = chromaSize(size);
        auto const chromaBytes =
            static_cast<unsigned long>(chroma.width()) * static_cast<unsigned long>(chroma.height());
        if (plane == 0)
            return 0;
        bool const second = (plane == 2) != vFirst;
        return second ? luma + chromaBytes : luma;
    });
    result.setInputTextureFormat([](int) { return unsigned(GL_RED); });
    result.setTextureUnpackAlignment([](int) { return 1; });
    return result;
}

QSize quarterChroma(QSize size)
{
    return QSize(size.width() / 2, size.height() / 2);
}

QSize halfWidthChroma(QSize size)
{
    return QSize(size.width() / 2, size.height());
}

QSize sixteenthChroma(QSize size)
{
    return QSize(size.width() / 4, size.height() / 4);
}

// The builders of the table, one per entry.

// Premultiplied or not, the bytes pass through unchanged, so one converter serves both formats: a stream that
// switches between them keeps its converter and the frames it has in flight.
ConverterFormat imageConverterARGB(PixelFormat format)
{
    ConverterFormat result = packedFormat(format, "argb32_to_argb32", GL_RGBA, GL_BGRA, 4);
    result.setSupportsFormat(
        [](PixelFormat other) { return other == PixelFormat::ARGB32 || other == PixelFormat::ARGB32_Premultiplied; });
    return result;
}

ConverterFormat imageConverterRGB24()
{
    return packedFormat(PixelFormat::RGB24, "rgb24_to_argb32", GL_RGB, GL_BGR, 1);
}

ConverterFormat imageConverterRGB32()
{
    return packedFormat(PixelFormat::RGB32, "rgb24_to_argb32", GL_RGBA, GL_BGRA, 4);
}

// The 16-bit formats are read byte by byte in their programs. Normalised two-component textures carry the bytes
// exactly; integer textures (GL_RG8UI) would need GL_RG_INTEGER as upload format, which the uploader does not
// know the texel size of.
ConverterFormat imageConverterRGB555()
{
    return packedFormat(PixelFormat::RGB555, "rgb555_to_argb32", GL_RG, GL_RG, 1);
}

ConverterFormat imageConverterRGB565()
{
    return packedFormat(PixelFormat::RGB565, "rgb565_to_argb32", GL_RG, GL_RG, 2);
}

ConverterFormat imageConverterABGR()
{
    return packedFormat(PixelFormat::ABGR32, "abgr_to_argb32", GL_RGBA, GL_BGRA, 4);
}

ConverterFormat imageConverterBGRX()
{
    return packedFormat(PixelFormat::BGRX, "bgrx32_to_argb32", GL_RGBA, GL_BGRA, 4);
}

ConverterFormat imageConverterYUY2()
{
    return packed422Format(PixelFormat::YUY2, "yuy2_to_argb32");
}

ConverterFormat imageConverterAYUV()
{
    return programFormat(PixelFormat::AYUV, "ayuv_to_argb32");
}

// Colour space 2 is BT.709 with limited range; every other value, the default that producers leave included,
// takes the full-range conversion of the other YUV formats instead of no program at all (an all-black picture).
// '2vuy' frames (VUY2), as cameras deliver UYVY, carry the bytes of UYVY under the capture layer's own name; the
// capture session passes them to the OpenGL pipeline as they are, so they take UYVY's program under their own key.
ConverterFormat imageConverterUYVY(PixelFormat format, media::YUVColorSpace colorSpace)
{
    bool const bt709 = static_cast<int>(colorSpace) == 2;
    return packed422Format(format, bt709 ? "uyvy_to_argb32_bt709" : "uyvy_to_argb32");
}

ConverterFormat imageConverterYVYU()
{
    return packed422Format(PixelFormat::YVYU, "yvyu_to_argb32");
}

// The 10- and 16-bit packings, read byte by byte in their programs like the 16-bit RGB formats.
ConverterFormat imageConverterV410()
{
    return programFormat(PixelFormat::V410, "v410_to_argb32");
}

ConverterFormat imageConverterV216()
{
    return programFormat(PixelFormat::V216, "v216_to_argb32");
}

ConverterFormat imageConverterY41P()
{
    ConverterFormat result = programFormat(PixelFormat::Y41P, "y41p_to_argb32");
    result.setInputTextureSize([](QSize size, int) { return QSize((size.width() + 7) / 8 * 3, size.height()); });
    return result;
}

ConverterFormat imageConverterI420()
{
    return yuvPlanarFormat(PixelFormat::I420, quarterChroma, false);
}

ConverterFormat imageConverterYV12()
{
    return yuvPlanarFormat(PixelFormat::YV12, quarterChroma, true);
}

ConverterFormat imageConverterYV16()
{
    return yuvPlanarFormat(PixelFormat::YV16, halfWidthChroma, false);
}

ConverterFormat imageConverterYVU9()
{
    return yuvPlanarFormat(PixelFormat::YVU9, sixteenthChroma, true);
}

ConverterFormat imageConverterNV12()
{
    ConverterFormat result = planarFormat(PixelFormat::NV12, "nv12_to_argb32", 2);
    result.setInputTextureSize([](QSize size, int plane) { return plane == 0 ? size : quarterChroma(size); });
    result.setInputTextureByteOffset([](QSize size, int plane) -> unsigned long {
        return plane == 0 ? 0 : static_cast<unsigned long>(size.width()) * static_cast<unsigned long>(size.height());
    });
    result.setInputTextureFormat([](int plane) { return plane == 0 ? unsigned(GL_RED) : unsigned(GL_RG); });
    result.setTextureUnpackAlignment([](int plane) { return plane == 0 ? 1 : 2; });
    return result;
}

ConverterFormat imageConverterUYVA()
{
    ConverterFormat result = programFormat(PixelFormat::UYVA, "uyva_to_argb32");
    result.setInputTextureCount(2);
    result.setInputTextureSize(
        [](QSize size, int plane) { return plane == 0 ? QSize(size.width() / 2, size.height()) : size; });
    result.setInputTextureByteOffset([](QSize size, int plane) -> unsigned long {
        return plane == 0 ? 0
                          : 2ul * static_cast<unsigned long>(size.width()) * static_cast<unsigned long>(size.height());
    });
    result.setInputTextureLineStride(
        [](QSize size, int plane) { return plane == 0 ? 2 * size.width() : size.width(); });
    result.setInputTextureFormat([](int plane) { return plane == 0 ? unsigned(GL_RGBA) : unsigned(GL_RED); });
    return result;
}

} // namespace

ConverterFormat getImageConverterFormat(PixelFormat format, media::YUVColorSpace colorSpace)
{
    switch (format) {
    case PixelFormat::ARGB32_Premultiplied:
    case PixelFormat::ARGB32:
        return imageConverterARGB(PixelFormat::ARGB32);
    case PixelFormat::RGB24:
        return imageConverterRGB24();
    case PixelFormat::RGB32:
        return imageConverterRGB32();
    case PixelFormat::RGB555:
        return imageConverterRGB555();
    case PixelFormat::RGB565:
        return imageConverterRGB565();
    case PixelFormat::ABGR32:
        return imageConverterABGR();
    case PixelFormat::BGRX:
        return imageConverterBGRX();
    case PixelFormat::YUY2:
        return imageConverterYUY2();
    case PixelFormat::AYUV:
        return imageConverterAYUV();
    case PixelFormat::UYVY:
    case PixelFormat::VUY2:
        return imageConverterUYVY(format, colorSpace);
    case PixelFormat::YVYU:
        return imageConverterYVYU();
    case PixelFormat::V410:
        return imageConverterV410();
    case PixelFormat::V216:
        return imageConverterV216();
    case PixelFormat::Y41P:
        return imageConverterY41P();
    case PixelFormat::I420:
        return imageConverterI420();
    case PixelFormat::YV12:
        return imageConverterYV12();
    case PixelFormat::YV16:
        return imageConverterYV16();
    case PixelFormat::YVU9:
        return imageConverterYVU9();
    case PixelFormat::NV12:
        return imageConverterNV12();
    case PixelFormat::UYVA:
        return imageConverterUYVA();
    default:
        return ConverterFormat(format, GL_RGBA);
    }
}

ImageConverter* getImageConverter(PixelFormat format, media::YUVColorSpace colorSpace)
{
    return new ImageConverter(getImageConverterFormat(format, colorSpace));
}

} // namespace core::gl
