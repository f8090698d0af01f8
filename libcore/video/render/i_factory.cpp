#include "libcore/video/render/i_factory.h"

#include "libcore/media/pixel_buffer_factory.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/video/render/i_context.h"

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
    if (image.bytesPerLine() != image.width() * 4) {
        throw std::invalid_argument("A sample can only be made from an image whose rows are tightly packed.");
    }
    return createSample(unsigned(image.width()), unsigned(image.height()),
                        reinterpret_cast<char const*>(image.constBits()));
}

IContext* IFactory::context() const
{
    return m_context;
}

media::RawFrameSample* IFactory::createRawSample(QSize size, media::PixelFormat format)
{
    // The buffer first: when the pixel-buffer factory refuses the size or format, no sample is left behind.
    std::shared_ptr<media::PixelBuffer> buffer =
        m_pixelBufferFactory->createShared(size.width(), size.height(), format);
    auto sample = std::make_unique<media::RawFrameSample>();
    sample->setPixelBuffer(buffer);
    return sample.release();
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
    if (!factory) {
        return nullptr;
    }
    return factory->createImageConverter(context, format, colorSpace, callback);
}

} // namespace core::video::render
