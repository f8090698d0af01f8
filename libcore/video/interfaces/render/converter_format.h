/*
 * Bundles what a converter has to know about one pixel format: plain values, and functions that
 * answer for a given plane. The constructor takes just the two formats; the rest is supplied
 * through the setters before the description is handed on. IConverter keeps a copy and gives it
 * out as a const reference, so a setter called later on the original does not reach converters
 * already made. IConverter::supportsFormat() forwards to supportsFormat() here.
 */
#pragma once

#include "libcore/media/pixel_format.h"

#include <QSize>
#include <QString>

#include <functional>

namespace core::video::render {

// The description of one pixel-format conversion, copied into every converter. The shader files, the function
// name and the per-plane functions serve the GPU converters; the software converter reads the pixel format and
// the texture format (a QImage::Format value there).
class ConverterFormat
{
public:
    using SizeFunction = std::function<QSize(QSize frameSize, int plane)>;
    using OffsetFunction = std::function<unsigned long(QSize frameSize, int plane)>;
    using PlaneFormatFunction = std::function<unsigned int(int plane)>;
    using StrideFunction = std::function<int(QSize frameSize, int plane)>;
    using AlignmentFunction = std::function<int(int plane)>;
    using SupportsFunction = std::function<bool(media::PixelFormat)>;

    ConverterFormat(media::PixelFormat pixelFormat, unsigned int textureFormat);

    void setTextureFormat(unsigned int format);
    unsigned int textureFormat() const;
    void setFormat(media::PixelFormat format);
    media::PixelFormat getFormat() const;
    void setVertexShaderSourceFile(QString const& file);
    QString vertexShaderSourceFile() const;
    void setFragmentShaderSourceFile(QString const& file);
    QString fragmentShaderSourceFile() const;
    void setConverterFunctionName(QString const& name);
    QString converterFunctionName() const;

    void setInputTextureSize(SizeFunction function);
    QSize inputTextureSize(QSize frameSize, int plane) const;
    void setInputTextureCount(int count);
    int inputTextureCount() const;
    void setInputTextureByteOffset(OffsetFunction function);
    unsigned long inputTextureByteOffset(QSize frameSize, int plane) const;
    void setInputTextureFormat(PlaneFormatFunction function);
    unsigned int inputTextureFormat(int plane) const;
    void setInputTextureLineStride(StrideFunction function);
    int inputTextureLineStride(QSize frameSize, int plane) const;
    void setUploadTextureFormat(PlaneFormatFunction function);
    unsigned int uploadTextureFormat(int plane) const;
    void setTextureUnpackAlignment(AlignmentFunction function);
    int textureUnpackAlignment(int plane) const;
    void setSupportsFormat(SupportsFunction function);
    bool supportsFormat(media::PixelFormat format) const;

private:
    // An untyped number because its meaning belongs to the back-end that reads it; a value set for
    // one back-end means nothing to another.
    unsigned int m_textureFormat;
    media::PixelFormat m_pixelFormat;
    QString m_vertexShaderSourceFile;
    QString m_fragmentShaderSourceFile;
    QString m_converterFunctionName;
    // Copying the description copies these function objects with whatever they captured, so
    // anything captured by reference or pointer must outlive every converter that holds a copy.
    SizeFunction m_inputTextureSize;
    // One texture suits a packed format; a planar one such as I420, with separate Y, U and V
    // planes, has to raise the count.
    int m_inputTextureCount = 1;
    OffsetFunction m_inputTextureByteOffset;
    PlaneFormatFunction m_inputTextureFormat;
    StrideFunction m_inputTextureLineStride;
    PlaneFormatFunction m_uploadTextureFormat;
    AlignmentFunction m_textureUnpackAlignment;
    SupportsFunction m_supportsFormat;
};

} // namespace core::video::render
