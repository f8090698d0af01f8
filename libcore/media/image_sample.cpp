#include "libcore/media/image_sample.h"

#include "libcore/media/i_native_sample.h"
#include "libcore/media/pixel_format_qimage.h"

#include <QColor>

#include <stdexcept>

namespace core::media {

ImageSample::ImageSample() : IVideoSample(VideoSampleType::Image) {}

ImageSample::ImageSample(QImage const& image) : IVideoSample(VideoSampleType::Image), m_image(image) {}

ImageSample::~ImageSample() = default;

QSize ImageSample::size() const
{
    return m_image.size();
}

QRectF ImageSample::rectF() const
{
    return QRectF(rect());
}

QRect ImageSample::rect() const
{
    return m_image.rect();
}

void ImageSample::showPixelsOf(std::shared_ptr<ImageSample const> const& fixed)
{
    if (!fixed || !fixed->hasFixedPixels() || fixed->image().format() != QImage::Format_RGB32 || m_nativeSample)
        return;
    QImage const& pixels = fixed->image();
    if (!m_shown)
        m_ownImage = std::move(m_image);
    // The const data makes a read-only image: whoever writes to it gets a copy, never the fixed pixels.
    m_image = QImage(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(),
                     QImage::Format_ARGB32_Premultiplied);
    m_shown = fixed;
}

std::shared_ptr<ImageSample const> ImageSample::derivedPicture(std::uint64_t key) const
{
    std::lock_guard<std::mutex> const lock(m_derivedMutex);
    return m_derived && m_derivedKey == key ? m_derived : nullptr;
}

void ImageSample::keepDerivedPicture(std::uint64_t key, std::shared_ptr<ImageSample const> picture) const
{
    std::lock_guard<std::mutex> const lock(m_derivedMutex);
    m_derivedKey = key;
    m_derived = std::move(picture);
}

void ImageSample::stopShowing()
{
    if (!m_shown)
        return;
    m_image = std::move(m_ownImage);
    m_ownImage = QImage();
    m_shown.reset();
}

void ImageSample::resize(QSize const& size)
{
    stopShowing();
    if (size.width() < 0 || size.height() < 0) {
        throw std::invalid_argument("Sample size must not be negative.");
    }
    // Pools resize every sample they hand out again, so the common case must cost nothing.
    if (m_image.format() != QImage::Format_Invalid && m_image.size() == size) {
        return;
    }
    QImage::Format const format =
        m_image.format() != QImage::Format_Invalid ? m_image.format() : QImage::Format_ARGB32_Premultiplied;
    m_image = QImage(size, format);
}

void ImageSample::clear(QColor const& color)
{
    stopShowing();
    m_image.fill(color);
}

bool ImageSample::isValid() const
{
    return !m_image.isNull() && m_image.width() > 0 && m_image.height() > 0;
}

PixelFormat ImageSample::format() const
{
    if (m_nativeSample) {
        return m_nativeSample->format();
    }
    return QImageFormatToPixelFormat(m_image.format());
}

void ImageSample::setNativeSample(std::shared_ptr<INativeSample> const& sample)
{
    stopShowing();
    std::uint8_t const* const previousView = m_nativeView;
    m_nativeSample = sample;
    m_nativeView = nullptr;
    if (m_nativeSample && m_nativeSample->mapToImage(m_image)) {
        m_nativeView = m_image.constBits();
    } else if (previousView && m_image.constBits() == previousView) {
        // The image still shows the buffer let go of just now; keeping it would leave a dangling view.
        m_image = QImage();
    }
    m_releaseNotifier = [this] { releaseNativeSample(); };
}

void ImageSample::releaseNativeSample()
{
    m_nativeSample.reset();
    // A view that outlived its buffer would point at freed memory; a pooled sample whose image was still the
    // view must get real memory from its next resize instead.
    if (m_nativeView && m_image.constBits() == m_nativeView) {
        m_image = QImage();
    }
    m_nativeView = nullptr;
}

void ImageSample::setEndTime(std::chrono::milliseconds const& time)
{
    if (m_nativeSample) {
        m_nativeSample->setEndTime(time);
        return;
    }
    m_endTime = time;
}

std::chrono::milliseconds ImageSample::startTime() const
{
    return m_nativeSample ? m_nativeSample->startTimestamp() : m_startTime;
}

std::chrono::milliseconds ImageSample::endTime() const
{
    return m_nativeSample ? m_nativeSample->endTimestamp() : m_endTime;
}

int ImageSample::width() const
{
    return m_image.width();
}

int ImageSample::height() const
{
    return m_image.height();
}

int ImageSample::stride(int) const
{
    return m_image.bytesPerLine();
}

std::uint8_t const* ImageSample::data() const
{
    // Through a shallow copy, so that reading the pointer can never detach the shared pixels.
    QImage const shallow = m_image;
    return shallow.constBits();
}

std::size_t ImageSample::bufferSize() const
{
    return static_cast<std::size_t>(m_image.sizeInBytes());
}

} // namespace core::media

#include "moc_image_sample.cpp"
