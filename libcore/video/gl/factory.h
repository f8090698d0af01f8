#pragma once

#include "libcore/video/interfaces/render/i_factory.h"

#include <memory>

class QSize;

namespace core::gl {

class OffscreenContext;
class Texture;

// The OpenGL back-end's factory, owned by its context. Everything that makes OpenGL objects must run on a thread
// where that context, or one sharing with it, is current.
class Factory : public video::render::IFactory
{
public:
    explicit Factory(OffscreenContext* context);
    ~Factory() override;

    // Makes every core::gl::OffscreenContext constructed from now on own a Factory. The video core calls it before
    // it makes the "UI Shared" context; the render engine calls it too.
    static void install();

    // A core::gl::PBOImageDownloader with one buffer.
    video::render::IImageDownloader* createDownloader() const override;
    // A core::gl::PixelDownloader with a framebuffer of its own.
    video::render::IPixelDownloader* createPixelDownloader() const override;
    // A core::gl::PBOImageUploader on the context's function table with one buffer.
    video::render::IImageUploader* createUploader() const override;
    // A core::gl::TransitionRenderer on the current context; the program must link the shader resources.
    video::render::ITransitionRenderer* createTransitionRenderer() const override;
    // A texture sample that owns its texture (GL_RGBA), data read as red, green, blue, alpha bytes. Without data
    // the texture gets its OpenGL object and storage from the first painter that binds it.
    media::IVideoSample* createSample(unsigned int width, unsigned int height, char const* data) const override;
    using IFactory::createSample;
    // A core::gl::TexturePainter drawing into texture, which must be a core::gl::Texture. The program must link
    // the shader resources (vz_resources_shaders).
    video::IPainter* createPainter(media::ITexture* texture) const override;
    // A core::gl::BlurPainter on the current context; the program must link the shader resources.
    video::render::IBlurPainter* createBlurPainter() const override;
    // A new core::gl::VideoLayerPainter on the current context.
    std::shared_ptr<video::render::IGpuLayerTransform>
    createGpuLayerTransform(video::render::IContext* context) const override;
    video::render::IConverter* createImageConverter(video::render::IContext* context, media::PixelFormat format,
                                                    media::YUVColorSpace colorSpace,
                                                    media::IVideoSampleCallback* callback) const override;

    // A texture whose storage is size with format as both formats, filled from data (left undefined when null).
    std::shared_ptr<Texture> createTexture(QSize const& size, unsigned int format, unsigned int pixelType,
                                           char const* data) const;

private:
    OffscreenContext* glContext() const;
};

} // namespace core::gl
