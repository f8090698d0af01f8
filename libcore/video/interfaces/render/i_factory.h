#pragma once

#include "libcore/media/pixel_format.h"
#include "libcore/media/plane.h"

#include <QSize>

#include <memory>

class QImage;

namespace core::media {
class IVideoSample;
class IVideoSampleCallback;
class ITexture;
class PixelBufferFactory;
class RawFrameSample;
class VideoSamplePool;
enum class VideoSampleType : std::int32_t;

// Declared with RawFrameSample; createRawSample below forwards to it.
RawFrameSample* createRawFrameSample(PixelBufferFactory& buffers, QSize size, PixelFormat format);
} // namespace core::media

namespace core::video {
class IPainter;
}

namespace core::video::render {

class IBlurPainter;
class IContext;
class IConverter;
class IGpuLayerTransform;
class IImageDownloader;
class IImageUploader;
class IPixelDownloader;
class ITransitionRenderer;

// Makes samples, pools, painters and converters for its context. The context owns the factory; the factory keeps
// a plain pointer back, so it must not outlive its context. Results are new objects owned by the caller.
class IFactory
{
public:
    explicit IFactory(IContext* context);
    virtual ~IFactory();

    IFactory(IFactory const&) = delete;
    IFactory& operator=(IFactory const&) = delete;

    virtual IImageDownloader* createDownloader() const { return nullptr; }
    virtual IPixelDownloader* createPixelDownloader() const { return nullptr; }
    virtual IImageUploader* createUploader() const { return nullptr; }
    virtual ITransitionRenderer* createTransitionRenderer() const { return nullptr; }
    // A sample with 32-bit pixels; with data it starts with those pixels (width x height x 4 bytes, rows tightly
    // packed), otherwise its content is undefined. The bytes are in the back-end's own order: red, green, blue,
    // alpha on OpenGL (its textures' order; QImage::Format_RGBA8888), blue, green, red, alpha elsewhere (ARGB32 in
    // memory). Every caller with pixels converts to it; the OpenGL downloaders give blue first all the same.
    virtual media::IVideoSample* createSample(unsigned int width, unsigned int height, char const* data) const = 0;
    // The image's pixels are taken as they are, so they must be 32-bit with tightly packed rows; anything else
    // throws std::invalid_argument.
    virtual media::IVideoSample* createSample(QImage const& image) const;
    virtual IPainter* createPainter(media::ITexture* texture) const = 0;
    virtual IBlurPainter* createBlurPainter() const = 0;
    virtual std::shared_ptr<IGpuLayerTransform> createGpuLayerTransform(IContext* context) const = 0;
    // The pixels of a sample held in main memory as an image, for drawing steps that work on the processor; null
    // for a sample of any other kind. The image belongs to the sample and lives as long as it does.
    virtual QImage* imageOf(media::IVideoSample* sample) const;
    // Null when the back-end cannot convert that format. The back-end may hand the callback (may be null) to the
    // converter, which then delivers its results to it by itself.
    virtual IConverter* createImageConverter(IContext* context, media::PixelFormat format,
                                             media::YUVColorSpace colorSpace,
                                             media::IVideoSampleCallback* callback) const = 0;

    IContext* context() const;
    // A pool of samples of that type bound to this factory, at most maxSize of them (0: no limit); null for a type
    // the pools do not know. The pool may only hand out samples while a shared pointer owns it.
    std::shared_ptr<media::VideoSamplePool> createSamplePool(media::VideoSampleType type, unsigned long maxSize);
    // A raw sample over a shared pixel buffer of that size and format from the factory's pixel-buffer cache.
    // Inline, and made by the frame model, because the pools call it: the frame model's library must not depend
    // on the render library, which depends on it.
    media::RawFrameSample* createRawSample(QSize size, media::PixelFormat format)
    {
        return media::createRawFrameSample(*m_pixelBufferFactory, size, format);
    }

protected:
    media::PixelBufferFactory& pixelBufferFactory() const;

private:
    IContext* const m_context;
    std::unique_ptr<media::PixelBufferFactory> m_pixelBufferFactory;
};

// The converter the context's factory makes for that format, colour space and callback (null when it has none);
// the caller owns it, calls init() once and run() for each frame, on the context's thread with the context
// current. Throws std::invalid_argument for a null context.
IConverter* getImageConverter(IContext* context, media::PixelFormat format, media::YUVColorSpace colorSpace,
                              media::IVideoSampleCallback* callback);

} // namespace core::video::render
