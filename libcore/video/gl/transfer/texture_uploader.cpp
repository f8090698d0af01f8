/*
 * Puts pixel rows into a texture by one of two paths, chosen by whether a pixel buffer is given.
 * The buffered path copies the rows into mapped memory, unmaps it and lets OpenGL load the texture
 * from the buffer, by default leaving a fence; the direct path loads from the caller's memory and
 * leaves none. Both set the unpack alignment around the load and put the default back, because
 * that setting belongs to the context and would affect later loads.
 */
#include "libcore/video/gl/transfer/texture_uploader.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/pixel_buffer_object.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/utils.h"

#include <QOpenGLContext>
#include <QSharedPointer>
#include <QTextStream>

#include <cstring>

namespace core::gl {

namespace {

constexpr int defaultUnpackAlignment = 4;

} // namespace

TextureUploader::TextureUploader(Functions* functions)
    : m_functions(functions ? functions : getFunctions(QOpenGLContext::currentContext())), m_inputFormat(GL_RGBA),
      m_pixelType(GL_UNSIGNED_BYTE)
{}

bool TextureUploader::upload(Texture* texture, PixelBufferObject* buffer, int width, int height, int stride,
                             void const* data)
{
    if (!texture || !m_functions || width <= 0 || height <= 0 || !data)
        return false;
    return buffer ? uploadThroughBuffer(texture, buffer, width, height, stride, data)
                  : uploadDirectly(texture, width, height, stride, data);
}

bool TextureUploader::uploadThroughBuffer(Texture* texture, PixelBufferObject* buffer, int width, int height,
                                          int stride, void const* data)
{
    auto const rowBytes =
        static_cast<unsigned long>(width) * static_cast<unsigned long>(getFormatPixelSize(m_inputFormat));
    unsigned long const total = rowBytes * static_cast<unsigned long>(height);

    buffer->bind();
    buffer->setByteSize(total);
    auto* const target = static_cast<char*>(buffer->map(GL_MAP_WRITE_BIT));
    if (!target) {
        // Logged under the public operation's name, the one the log readers know.
        P7::LogWrapper(P7::Error, logName(), __LINE__, __FILE__, "upload").textStream() << "Unable to map PBO!";
        // Loading the texture now would fill it from whatever the buffer held before, so it keeps its pixels.
        buffer->unmap();
        buffer->unbind();
        return false;
    }
    auto const* const source = static_cast<char const*>(data);
    // Rows are packed in the buffer whatever gaps the source has: with rowBytes 400 and stride
    // 512, row 2 is read from byte 1024 and written at byte 800. Without a positive stride the
    // block is copied in one go.
    if (stride > 0) {
        for (int row = 0; row < height; ++row)
            std::memcpy(target + row * rowBytes, source + static_cast<long>(row) * stride, rowBytes);
    } else {
        std::memcpy(target, source, total);
    }
    // OpenGL may read the buffer only once it is unmapped. A false result means its contents were
    // lost, so the load is skipped.
    bool const unmapped = buffer->unmap();

    texture->bind();
    texture->setDefaultParams();
    setUnpackAlignment();
    // The null pointer means offset 0 in the bound buffer, so the buffer must stay bound until
    // this call is done.
    bool const loaded = unmapped && texture->loadData(m_inputFormat, width, height, m_pixelType, nullptr);
    resetUnpackAlignment();

    if (m_insertFence) {
        // One fence serves both objects, and it is made after the load so that it covers it.
        auto const fence = QSharedPointer<Fence>::create();
        texture->setFence(fence);
        buffer->setFence(fence);
    }
    buffer->unbind();
    texture->unbind();
    return loaded;
}

bool TextureUploader::uploadDirectly(Texture* texture, int width, int height, int stride, void const* data)
{
    texture->bind();
    setUnpackAlignment();
    bool result = true;
    if (stride > 0) {
        QSize const size(width, height);
        // Rows go in one by one as sub-images, so there must be storage of this size to put them into.
        if (texture->size() != size || texture->allocatedSize() != size || texture->pixelType() != m_pixelType)
            texture->loadData(m_inputFormat, width, height, m_pixelType, nullptr);
        auto const* const source = static_cast<char const*>(data);
        for (int y = 0; y < height && result; ++y)
            result = texture->loadSubData(m_inputFormat, 0, y, width, 1, m_pixelType,
                                          source + static_cast<long>(y) * stride);
    } else {
        result = texture->loadData(m_inputFormat, width, height, m_pixelType, data);
    }
    resetUnpackAlignment();
    texture->unbind();
    return result;
}

void TextureUploader::setUnpackAlignment()
{
    if (m_functions && m_unpackAlignment != defaultUnpackAlignment)
        m_functions->glPixelStorei(GL_UNPACK_ALIGNMENT, m_unpackAlignment);
}

void TextureUploader::resetUnpackAlignment()
{
    // Tests the same stored value as setUnpackAlignment, so that value must not change between the
    // two calls, or the default may not come back.
    if (m_functions && m_unpackAlignment != defaultUnpackAlignment)
        m_functions->glPixelStorei(GL_UNPACK_ALIGNMENT, defaultUnpackAlignment);
}

void TextureUploader::setUnpackRowLenght(int length)
{
    // Counted in pixels, not bytes; 0 makes OpenGL use the width of the load. The value stays in
    // the context until it is reset.
    if (m_functions)
        m_functions->glPixelStorei(GL_UNPACK_ROW_LENGTH, length);
}

void TextureUploader::resetUnpackRowLenght()
{
    setUnpackRowLenght(0);
}

} // namespace core::gl
