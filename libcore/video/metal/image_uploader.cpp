/*
 * Brings an image to one pixel layout, makes a texture of the same size on the engine's device and
 * hands it the bytes. A failure in either of the last two steps is logged and gives null. The path
 * overload only decodes the file and then goes the same way. The engine is a plain pointer that is
 * not owned, so it has to outlive the uploader.
 */
#include "libcore/video/metal/image_uploader.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"

#include <QImage>
#include <QString>

#include <stdexcept>

namespace core::video::metal {

class ImageUploader::Impl
{
public:
    explicit Impl(RenderEngine* engine) : engine(engine) {}

    static void reportFailure(QString const& why)
    {
        VZ_LOG(P7::Debug, vz::log::Channel::Vulkan)
            << "core::video::metal::ImageUploader::Impl: failed to create texture from CGImage, error description ="
            << why;
    }

    RenderEngine* const engine;
};

ImageUploader::ImageUploader(RenderEngine* engine) : d(std::make_unique<Impl>(engine))
{
    if (!engine)
        throw std::invalid_argument("A Vulkan image uploader needs its engine.");
}

ImageUploader::~ImageUploader() = default;

Texture* ImageUploader::upload(QImage const& image) const
{
    if (image.isNull())
        return nullptr;
    // Every pixel is one 32-bit value in this format, so a tightly packed row of 3 pixels takes 12
    // bytes.
    QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Rows tightly packed, as the copy reads them (an image over foreign memory may have longer ones).
    if (pixels.bytesPerLine() != pixels.width() * 4)
        pixels = pixels.copy();

    auto texture = std::make_unique<Texture>(d->engine->device(), pixels.size(), false);
    if (!texture->nativeTexture()) {
        Impl::reportFailure(QStringLiteral(" the device cannot hold a picture of %1 x %2")
                                .arg(pixels.width())
                                .arg(pixels.height()));
        return nullptr;
    }
    if (!texture->setData(pixels.constBits(), static_cast<unsigned long>(pixels.sizeInBytes()))) {
        Impl::reportFailure(QStringLiteral(" the pixels could not be copied to the device"));
        return nullptr;
    }
    // The unique_ptr owns the texture up to here, so the early returns above destroy it.
    return texture.release();
}

Texture* ImageUploader::upload(QString const& path) const
{
    if (path.isEmpty())
        return nullptr;
    QImage image;
    if (!image.load(path))
        return nullptr;
    return upload(image);
}

} // namespace core::video::metal
