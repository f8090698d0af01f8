/*
 * Makes the samples, blur painters and image converters of the software back-end. Both
 * createSample overloads wrap a QImage in a new ImageSample, and createImageConverter passes the
 * format and callback on to getCpuImageConverter. Objects are returned as raw pointers from new
 * and are not kept here, so the caller has to take them over.
 */
#include "libcore/video/render/cpu_factory.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/paint/blur.h"
#include "libcore/video/render/cpu_image_converter.h"

#include <QImage>

#include <limits>
#include <stdexcept>

namespace core::video::render {

CpuFactory::CpuFactory(IContext* context) : IFactory(context) {}

CpuFactory::~CpuFactory() = default;

media::IVideoSample* CpuFactory::createSample(unsigned int width, unsigned int height, char const* data) const
{
    // QImage takes int sizes; without this check a width of 2147483648 would turn negative in the
    // casts below.
    if (width > unsigned(std::numeric_limits<int>::max()) || height > unsigned(std::numeric_limits<int>::max())) {
        throw std::invalid_argument("A sample of " + std::to_string(width) + "x" + std::to_string(height) +
                                    " is too large.");
    }
    QImage image;
    if (data) {
        image =
            QImage(reinterpret_cast<uchar const*>(data), int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    } else {
        image = QImage(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    }
    // QImage is also null for a width or height of 0, so an empty size gives a sample with a null
    // image instead of an exception.
    if (image.isNull() && width > 0 && height > 0) {
        throw std::runtime_error("Cannot allocate a sample of " + std::to_string(width) + "x" + std::to_string(height) +
                                 ".");
    }
    return new media::ImageSample(image);
}

// Padded rows are accepted, unlike in the base class, because the QImage carries its own
// bytesPerLine. Only the depth is checked, so the sample keeps the image's own 32-bit format.
media::IVideoSample* CpuFactory::createSample(QImage const& image) const
{
    // Holding the image itself rather than its pixel pointer keeps the pixels alive for the sample's life, so a
    // caller may pass a temporary image.
    if (image.isNull() || image.depth() != 32) {
        throw std::invalid_argument("A sample can only be made from an image with 32-bit pixels.");
    }
    return new media::ImageSample(image);
}

IPainter* CpuFactory::createPainter(media::ITexture*) const
{
    return nullptr;
}

IBlurPainter* CpuFactory::createBlurPainter() const
{
    return new paint::Blur();
}

std::shared_ptr<IGpuLayerTransform> CpuFactory::createGpuLayerTransform(IContext*) const
{
    return {};
}

IConverter* CpuFactory::createImageConverter(IContext*, media::PixelFormat format, media::YUVColorSpace,
                                             media::IVideoSampleCallback* callback) const
{
    return getCpuImageConverter(format, callback);
}

} // namespace core::video::render
