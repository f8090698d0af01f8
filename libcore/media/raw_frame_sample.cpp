#include "libcore/media/raw_frame_sample.h"

#include "libcore/media/i_native_sample.h"
#include "libcore/media/pixel_buffer.h"
#include "libcore/media/pixel_buffer_factory.h"

namespace core::media {

RawFrameSample::RawFrameSample() : IVideoSample(VideoSampleType::RawFrame) {}

RawFrameSample::~RawFrameSample() = default;

void RawFrameSample::setPixelBuffer(std::shared_ptr<PixelBuffer> const& buffer)
{
    m_nativeSample.reset();
    m_pixelBuffer = buffer;
    // Going back to the pool lets go of the pixel memory even though the sample object is kept for reuse.
    m_releaseNotifier = [this] { m_pixelBuffer.reset(); };
}

std::shared_ptr<PixelBuffer> const& RawFrameSample::pixelBuffer() const
{
    return m_pixelBuffer;
}

std::shared_ptr<INativeSample> const& RawFrameSample::nativeSample() const
{
    return m_nativeSample;
}

QSize RawFrameSample::size() const
{
    if (m_nativeSample) {
        return m_nativeSample->size();
    }
    if (m_pixelBuffer) {
        return QSize(m_pixelBuffer->width(), m_pixelBuffer->height());
    }
    return QSize(-1, -1);
}

QRectF RawFrameSample::rectF() const
{
    return QRectF(rect());
}

QRect RawFrameSample::rect() const
{
    return QRect(QPoint(0, 0), size());
}

void RawFrameSample::resize(QSize const&) {}

void RawFrameSample::clear(QColor const&) {}

bool RawFrameSample::isValid() const
{
    return m_nativeSample && m_nativeSample->isValid();
}

PixelFormat RawFrameSample::format() const
{
    if (m_nativeSample) {
        return m_nativeSample->format();
    }
    return m_pixelBuffer ? m_pixelBuffer->format() : PixelFormat::Unknown;
}

void RawFrameSample::setNativeSample(std::shared_ptr<INativeSample> const& sample)
{
    m_pixelBuffer.reset();
    m_nativeSample = sample;
    m_releaseNotifier = [this] { m_nativeSample.reset(); };
}

void RawFrameSample::setEndTime(std::chrono::milliseconds const& time)
{
    if (m_nativeSample) {
        m_nativeSample->setEndTime(time);
        return;
    }
    m_endTime = time;
}

std::chrono::milliseconds RawFrameSample::startTime() const
{
    return m_nativeSample ? m_nativeSample->startTimestamp() : m_startTime;
}

std::chrono::milliseconds RawFrameSample::endTime() const
{
    return m_nativeSample ? m_nativeSample->endTimestamp() : m_endTime;
}

int RawFrameSample::width() const
{
    return size().width();
}

int RawFrameSample::height() const
{
    return size().height();
}

int RawFrameSample::stride(int plane) const
{
    if (m_nativeSample) {
        return m_nativeSample->stride(plane);
    }
    return m_pixelBuffer ? m_pixelBuffer->stride(plane) : 0;
}

int RawFrameSample::planeCount() const
{
    return m_nativeSample ? int(m_nativeSample->planeCount()) : 0;
}

Plane RawFrameSample::plane(int plane) const
{
    return m_nativeSample ? m_nativeSample->plane(plane) : Plane{};
}

std::uint8_t const* RawFrameSample::data() const
{
    if (m_nativeSample) {
        return m_nativeSample->buffer();
    }
    return m_pixelBuffer ? m_pixelBuffer->constData() : nullptr;
}

std::size_t RawFrameSample::bufferSize() const
{
    if (m_nativeSample) {
        return m_nativeSample->byteCount();
    }
    return m_pixelBuffer ? m_pixelBuffer->bufferSize() : 0;
}

RawFrameSample* createRawFrameSample(PixelBufferFactory& buffers, QSize size, PixelFormat format)
{
    // The buffer first: when the pixel-buffer factory refuses the size or format, no sample is left behind.
    std::shared_ptr<PixelBuffer> buffer = buffers.createShared(size.width(), size.height(), format);
    auto sample = std::make_unique<RawFrameSample>();
    sample->setPixelBuffer(buffer);
    return sample.release();
}

} // namespace core::media

#include "moc_raw_frame_sample.cpp"
