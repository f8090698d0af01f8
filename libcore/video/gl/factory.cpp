/*
 * Makes the OpenGL objects that callers ask for through the IFactory interface. install() gives
 * OffscreenContext a maker that builds a Factory around a context, and the factory takes the
 * function table for its uploaders from that context. Blur painters receive the factory itself and
 * come back to it for their samples through createSample and for their masks through
 * createTexture.
 */
#include "libcore/video/gl/factory.h"

#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/bindable.h"
#include "libcore/video/gl/blur_painter.h"
#include "libcore/video/gl/image_converter/image_converter.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/painter/texture_painter.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/transfer/pbo_image_downloader.h"
#include "libcore/video/gl/transfer/pbo_image_uploader.h"
#include "libcore/video/gl/transfer/pixel_downloader.h"
#include "libcore/video/gl/transitions/transition_renderer.h"
#include "libcore/video/gl/video_layer_painter.h"

#include <QSize>

namespace core::gl {

Factory::Factory(OffscreenContext* context) : IFactory(context) {}

Factory::~Factory() = default;

void Factory::install()
{
    OffscreenContext::setFactoryMaker([](OffscreenContext* context) -> std::shared_ptr<video::render::IFactory> {
        return std::make_shared<Factory>(context);
    });
}

video::render::IImageDownloader* Factory::createDownloader() const
{
    return new PBOImageDownloader();
}

video::render::IPixelDownloader* Factory::createPixelDownloader() const
{
    return new PixelDownloader();
}

video::render::IImageUploader* Factory::createUploader() const
{
    // The function table comes from the factory's own context, not from whichever is current on
    // the thread.
    return new PBOImageUploader(glContext()->functions(), 1);
}

video::render::ITransitionRenderer* Factory::createTransitionRenderer() const
{
    return new TransitionRenderer();
}

media::IVideoSample* Factory::createSample(unsigned int width, unsigned int height, char const* data) const
{
    auto* const texture = new Texture(GL_RGBA, 0, data != nullptr);
    texture->setSize(width, height);
    if (data) {
        // Storage is allocated before loadData fills it, both while the texture is bound. The
        // guard unbinds at the closing brace, before the sample is built.
        Bind bound(texture);
        texture->allocate(static_cast<int>(width), static_cast<int>(height));
        texture->loadData(GL_RGBA, static_cast<int>(width), static_cast<int>(height), GL_UNSIGNED_BYTE, data);
    }
    return new media::TextureSample(texture, true);
}

video::IPainter* Factory::createPainter(media::ITexture* texture) const
{
    return new TexturePainter(texture);
}

video::render::IBlurPainter* Factory::createBlurPainter() const
{
    // The painter keeps this pointer and calls back through it during each blur that needs a
    // target or a mask.
    return new BlurPainter(this);
}

// The layer transform and the per-format converters are not part of the back-end yet: callers get null.

std::shared_ptr<video::render::IGpuLayerTransform> Factory::createGpuLayerTransform(video::render::IContext*) const
{
    // The context argument is unused, and each call gives a new painter.
    return std::make_shared<VideoLayerPainter>();
}

// The OpenGL converter hands its outputs back through checkUploaded(), so it needs no callback.
video::render::IConverter* Factory::createImageConverter(video::render::IContext*, media::PixelFormat format,
                                                         media::YUVColorSpace colorSpace,
                                                         media::IVideoSampleCallback*) const
{
    // The format and the colour space alone choose the converter.
    return getImageConverter(format, colorSpace);
}

std::shared_ptr<Texture> Factory::createTexture(QSize const& size, unsigned int format, unsigned int pixelType,
                                                char const* data) const
{
    auto texture = std::make_shared<Texture>(format, 0, true);
    // The guard holds a plain pointer; the shared pointer, local or returned, keeps the texture
    // alive until the guard has unbound it.
    Bind bound(texture.get());
    // BlurPainter passes null data for its mask and fills the storage afterwards.
    texture->loadData(format, size.width(), size.height(), pixelType, data);
    return texture;
}

OffscreenContext* Factory::glContext() const
{
    // The cast needs no check because the constructor accepts nothing but an OffscreenContext.
    return static_cast<OffscreenContext*>(context());
}

} // namespace core::gl
