/*
 * Brings all three inputs to one path: a file is decoded into a QImage and a colour is painted
 * into one, then the image overload converts the pixels if needed and passes them to a
 * TextureUploader.
 */
#include "libcore/video/gl/transfer/image_uploader.h"

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/transfer/texture_uploader.h"

#include <QColor>
#include <QImage>
#include <QOpenGLContext>
#include <QString>

#include <memory>

namespace core::gl {

media::ITexture* ImageUploader::upload(QImage const& image) const
{
    if (image.isNull())
        return nullptr;
    // Both keep their bytes as B, G, R, A in memory, which is what GL_BGRA reads.
    QImage const source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32);
    // The smart pointer deletes the texture if the upload fails; only success releases it to the
    // caller.
    auto texture = std::make_unique<Texture>(GL_RGBA, 0, true);
    TextureUploader uploader(getFunctions(QOpenGLContext::currentContext()));
    uploader.setInputFormat(GL_BGRA);
    // The row stride goes along because a QImage's rows can be longer than width * 4 bytes.
    if (!uploader.upload(texture.get(), nullptr, source.width(), source.height(), source.bytesPerLine(),
                         source.constBits()))
        return nullptr;
    return texture.release();
}

media::ITexture* ImageUploader::upload(QString const& path) const
{
    if (path.isEmpty())
        return nullptr;
    QImage const image(path);
    if (image.isNull())
        return nullptr;
    return upload(image);
}

media::ITexture* ImageUploader::upload(QColor const& color, int width, int height) const
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // Costs a full image in main memory: 1920x1080 takes 8,294,400 bytes.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return upload(image);
}

} // namespace core::gl
