/*
 * Holds what the render back-ends' factories have in common: the context pointer, a pixel buffer
 * factory, sample pools and access to a sample's QImage. The free function getImageConverter is
 * the entry point for converters and leaves the choice to the factory of the given context.
 */
#include "libcore/video/interfaces/render/i_factory.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_buffer_factory.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/video/interfaces/render/i_context.h"

#include <QImage>

#include <stdexcept>

namespace core::video::render {

IFactory::IFactory(IContext* context)
    : m_context(context), m_pixelBufferFactory(std::make_unique<media::PixelBufferFactory>())
{}

IFactory::~IFactory() = default;

media::IVideoSample* IFactory::createSample(QImage const& image) const
{
    // createSample(width, height, data) reads width x 4 bytes per row without a stride, so anything else would
    // be read with its rows sheared or past its end.
    if (image.isNull() || image.depth() != 32) {
        throw std::invalid_argument("A sample can only be made from an image with 32-bit pixels.");
    }
    // A 100-pixel-wide image must have rows of exactly 400 bytes; one that wraps part of a wider
    // picture with 7680-byte rows is refused.
    if (image.bytesPerLine() != image.width() * 4) {
        throw std::invalid_argument("A sample can only be made from an image whose rows are tightly packed.");
    }
    // This reaches the back-end's own overload. If that overload uses the pixels in place, the
    // image must outlive the sample.
    return createSample(unsigned(image.width()), unsigned(image.height()),
                        reinterpret_cast<char const*>(image.constBits()));
}

QImage* IFactory::imageOf(media::IVideoSample* sample) const
{
    // Null for a null sample and for one that is not an ImageSample. The returned pointer refers
    // to the image inside the sample and is valid only while the sample lives.
    auto* const image = dynamic_cast<media::ImageSample*>(sample);
    return image ? &image->image() : nullptr;
}

IContext* IFactory::context() const
{
    return m_context;
}

std::shared_ptr<media::VideoSamplePool> IFactory::createSamplePool(media::VideoSampleType type, unsigned long maxSize)
{
    switch (type) {
    case media::VideoSampleType::Image:
    case media::VideoSampleType::Texture:
    case media::VideoSampleType::RawFrame:
        // The pool is given this factory as a raw pointer, which does not keep the factory alive.
        return std::make_shared<media::VideoSamplePool>(this, type, maxSize);
    }
    return nullptr;
}

media::PixelBufferFactory& IFactory::pixelBufferFactory() const
{
    return *m_pixelBufferFactory;
}

IConverter* getImageConverter(IContext* context, media::PixelFormat format, media::YUVColorSpace colorSpace,
                              media::IVideoSampleCallback* callback)
{
    if (!context) {
        throw std::invalid_argument("A converter needs a render context.");
    }
    std::shared_ptr<IFactory> const factory = context->factory();
    // A context without a factory gives null, as an unsupported format does in the software
    // back-end, so callers must test the result; only a missing context throws here.
    if (!factory) {
        return nullptr;
    }
    return factory->createImageConverter(context, format, colorSpace, callback);
}

} // namespace core::video::render
