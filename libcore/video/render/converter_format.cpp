/*
 * Describes to a renderer how the planes of one pixel format are uploaded and which shaders
 * convert them. Plain values are stored as given; the per-plane answers come from optional
 * functions, and each getter falls back to a default when its function is empty. A simple
 * one-plane format therefore needs few settings. Nothing is locked, so the setters must be done
 * before other threads read.
 */
#include "libcore/video/interfaces/render/converter_format.h"

#include <utility>

namespace core::video::render {

ConverterFormat::ConverterFormat(media::PixelFormat pixelFormat, unsigned int textureFormat)
    : m_textureFormat(textureFormat), m_pixelFormat(pixelFormat)
{}

void ConverterFormat::setTextureFormat(unsigned int format)
{
    m_textureFormat = format;
}

unsigned int ConverterFormat::textureFormat() const
{
    return m_textureFormat;
}

void ConverterFormat::setFormat(media::PixelFormat format)
{
    m_pixelFormat = format;
}

media::PixelFormat ConverterFormat::getFormat() const
{
    return m_pixelFormat;
}

void ConverterFormat::setVertexShaderSourceFile(QString const& file)
{
    m_vertexShaderSourceFile = file;
}

QString ConverterFormat::vertexShaderSourceFile() const
{
    return m_vertexShaderSourceFile;
}

void ConverterFormat::setFragmentShaderSourceFile(QString const& file)
{
    m_fragmentShaderSourceFile = file;
}

QString ConverterFormat::fragmentShaderSourceFile() const
{
    return m_fragmentShaderSourceFile;
}

void ConverterFormat::setConverterFunctionName(QString const& name)
{
    m_converterFunctionName = name;
}

QString ConverterFormat::converterFunctionName() const
{
    return m_converterFunctionName;
}

void ConverterFormat::setInputTextureSize(SizeFunction function)
{
    m_inputTextureSize = std::move(function);
}

// By default every plane is as large as the frame. A 4:2:0 format needs a function, for instance
// to give 960x540 for the chroma of a 1920x1080 frame.
QSize ConverterFormat::inputTextureSize(QSize frameSize, int plane) const
{
    return m_inputTextureSize ? m_inputTextureSize(frameSize, plane) : frameSize;
}

void ConverterFormat::setInputTextureCount(int count)
{
    m_inputTextureCount = count;
}

int ConverterFormat::inputTextureCount() const
{
    return m_inputTextureCount;
}

void ConverterFormat::setInputTextureByteOffset(OffsetFunction function)
{
    m_inputTextureByteOffset = std::move(function);
}

// Offset 0 suits a single plane. With a luma stride of 1920 and 1080 rows, a second plane right
// behind it needs a function that returns 2073600.
unsigned long ConverterFormat::inputTextureByteOffset(QSize frameSize, int plane) const
{
    return m_inputTextureByteOffset ? m_inputTextureByteOffset(frameSize, plane) : 0;
}

void ConverterFormat::setInputTextureFormat(PlaneFormatFunction function)
{
    m_inputTextureFormat = std::move(function);
}

// The fallback is read at call time, so a later setTextureFormat() changes this answer too.
unsigned int ConverterFormat::inputTextureFormat(int plane) const
{
    return m_inputTextureFormat ? m_inputTextureFormat(plane) : m_textureFormat;
}

void ConverterFormat::setInputTextureLineStride(StrideFunction function)
{
    m_inputTextureLineStride = std::move(function);
}

// -1 means that no function is set. It is not a byte count, so callers must tell it apart before
// calculating with it.
int ConverterFormat::inputTextureLineStride(QSize frameSize, int plane) const
{
    return m_inputTextureLineStride ? m_inputTextureLineStride(frameSize, plane) : -1;
}

void ConverterFormat::setUploadTextureFormat(PlaneFormatFunction function)
{
    m_uploadTextureFormat = std::move(function);
}

unsigned int ConverterFormat::uploadTextureFormat(int plane) const
{
    // Most planes are uploaded in the format they are read in, so only the exceptions need a function.
    return m_uploadTextureFormat ? m_uploadTextureFormat(plane) : inputTextureFormat(plane);
}

void ConverterFormat::setTextureUnpackAlignment(AlignmentFunction function)
{
    m_textureUnpackAlignment = std::move(function);
}

// 4 is also OpenGL's initial unpack alignment. Tightly packed rows of 1366 one-byte pixels would
// be read 1368 bytes apart with it, so such a plane needs a function that returns 2 or 1.
int ConverterFormat::textureUnpackAlignment(int plane) const
{
    return m_textureUnpackAlignment ? m_textureUnpackAlignment(plane) : 4;
}

void ConverterFormat::setSupportsFormat(SupportsFunction function)
{
    m_supportsFormat = std::move(function);
}

// A function replaces the comparison altogether, so it must accept the converter's own format as
// well.
bool ConverterFormat::supportsFormat(media::PixelFormat format) const
{
    return m_supportsFormat ? m_supportsFormat(format) : format == m_pixelFormat;
}

} // namespace core::video::render
