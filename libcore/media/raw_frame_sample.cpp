/*
 * Presents one frame to its readers from either a native sample or a locked pixel buffer.
 * setPixelBuffer and setNativeSample each let go of the other source first, then install the
 * notifier that drops the new one when the sample returns to its pool. Size, format, stride, data
 * and byte count ask the native sample and fall back to the pixel buffer; isValid and the plane
 * calls answer from the native sample alone.
 */
#include "libcore/media/raw_frame_sample.h"

#include "libcore/media/i_native_sample.h"
#include "libcore/media/pixel_buffer_factory.h"

#include <stdexcept>

namespace core::media {

RawFrameSample::RawFrameSample() : IVideoSample(VideoSampleType::RawFrame) {}

using LockMode = platform::media::PixelBuffer::LockMode;

RawFrameSample::~RawFrameSample()
{
    // Balances the lock taken in setPixelBuffer before the member reference goes.
    dropPixelBuffer();
}

void RawFrameSample::setPixelBuffer(PixelBufferRef buffer, PixelFormat format)
{
    // Both old sources go before the new buffer is locked, so a failed lock leaves the sample
    // empty. Passing the buffer already held works too: it is unlocked here and locked again
    // below.
    m_nativeSample.reset();
    dropPixelBuffer();
    if (buffer && !buffer->lockBaseAddress(LockMode::ReadWrite)) {
        throw std::runtime_error("The pixel memory of a raw frame cannot be reached.");
    }
    // Stored only once the lock has succeeded, because dropPixelBuffer unlocks whatever buffer it
    // finds in this member.
    m_pixelBuffer = std::move(buffer);
    m_pixelFormat = m_pixelBuffer ? format : PixelFormat::Unknown;
    // Going back to the pool lets go of the pixel memory even though the sample object is kept for reuse.
    m_releaseNotifier = [this] { dropPixelBuffer(); };
}

void RawFrameSample::dropPixelBuffer()
{
    // The unlock uses the same mode as the lock and comes while the reference is still held.
    // Without a buffer it is skipped, so repeated calls do no harm.
    if (m_pixelBuffer) {
        m_pixelBuffer->unlockBaseAddress(LockMode::ReadWrite);
        m_pixelBuffer = PixelBufferRef();
    }
    m_pixelFormat = PixelFormat::Unknown;
}

platform::media::PixelBuffer* RawFrameSample::pixelBuffer() const
{
    return m_pixelBuffer.get();
}

std::uint8_t* RawFrameSample::pixels() const
{
    return m_pixelBuffer ? m_pixelBuffer->baseAddress() : nullptr;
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
    // With no source, width() and height() both give -1, which QSize counts as invalid, unlike 0
    // by 0.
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
    return m_pixelFormat;
}

void RawFrameSample::setNativeSample(std::shared_ptr<INativeSample> const& sample)
{
    dropPixelBuffer();
    m_nativeSample = sample;
    // Replaces a notifier left by setPixelBuffer, whose buffer is already gone by now.
    m_releaseNotifier = [this] { m_nativeSample.reset(); };
}

void RawFrameSample::setEndTime(std::chrono::milliseconds const& time)
{
    if (m_nativeSample) {
        // m_endTime is left as it was, so endTime() gives that older value again once the native
        // sample is let go.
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
    if (!m_pixelBuffer) {
        return 0;
    }
    // The engine's strides, which the factory's buffers are laid out by: the alpha plane of UYVA takes a byte a
    // pixel, every other plane (and the whole buffer, -1) the format's stride.
    if (m_pixelFormat == PixelFormat::UYVA) {
        return UYVA::stride(m_pixelFormat, m_pixelBuffer->width(), plane);
    }
    // The plane number plays no part here. RGB24 at width 5 needs 15 bytes and gives 16; I420 at
    // width 640 gives 960, the average over its planes.
    return int(calculateStride(m_pixelFormat, unsigned(m_pixelBuffer->width())));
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
    return pixels();
}

std::size_t RawFrameSample::bufferSize() const
{
    if (m_nativeSample) {
        return m_nativeSample->byteCount();
    }
    return m_pixelBuffer ? m_pixelBuffer->dataSize() : 0;
}

RawFrameSample* createRawFrameSample(PixelBufferFactory& buffers, QSize size, PixelFormat format)
{
    // The buffer first: when the pixel-buffer factory refuses the size or format, no sample is left behind.
    PixelBufferRef buffer = buffers.create(size.width(), size.height(), format);
    // Frees the sample if setPixelBuffer throws; only a filled one is released to the caller.
    auto sample = std::make_unique<RawFrameSample>();
    sample->setPixelBuffer(std::move(buffer), format);
    return sample.release();
}

} // namespace core::media

#include "moc_raw_frame_sample.cpp"
