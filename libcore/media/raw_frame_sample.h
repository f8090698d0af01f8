#pragma once

#include "libcore/media/i_video_sample.h"
#include "libcore/media/pixel_conversion.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"

#include <memory>

namespace core::media {

class INativeSample;
class PixelBufferFactory;

// A frame in any pixel format over a pooled pixel buffer or a native capture buffer, ready to be uploaded and
// converted by a back-end. At most one of the two is held; when the sample goes back to its pool the buffer is
// let go. Every answer comes from the native sample first, then the pixel buffer. The pixel buffer is held locked
// for writing, so its memory is reached through pixels() for as long as the sample holds it; the engine format
// says how it is read, since several formats share one platform layout.
class RawFrameSample : public IVideoSample, public video::render::IUploadFrame
{
    Q_OBJECT

public:
    RawFrameSample();
    ~RawFrameSample() override;

    // Throws std::runtime_error, holding nothing, when the buffer's memory cannot be reached.
    void setPixelBuffer(PixelBufferRef buffer, PixelFormat format);
    platform::media::PixelBuffer* pixelBuffer() const;
    // The first byte of the pixel buffer, writable; null without one.
    std::uint8_t* pixels() const;
    std::shared_ptr<INativeSample> const& nativeSample() const;

    // IVideoSample
    QSize size() const override;
    QRectF rectF() const override;
    QRect rect() const override;
    void resize(QSize const& size) override;
    void clear(QColor const& color) override;
    bool isValid() const override;
    PixelFormat format() const override;
    void setNativeSample(std::shared_ptr<INativeSample> const& sample) override;
    void setEndTime(std::chrono::milliseconds const& time) override;
    std::chrono::milliseconds startTime() const override;
    std::chrono::milliseconds endTime() const override;

    // IUploadFrame
    int width() const override;
    int height() const override;
    int stride(int plane) const override;
    int planeCount() const override;
    Plane plane(int plane) const override;
    std::uint8_t const* data() const override;
    std::size_t bufferSize() const override;

private:
    void dropPixelBuffer();

    std::shared_ptr<INativeSample> m_nativeSample;
    PixelBufferRef m_pixelBuffer;
    PixelFormat m_pixelFormat = PixelFormat::Unknown;
};

// A new raw sample, owned by the caller, over a buffer of that size and format from the factory's cache.
// Throws as the factory does when it refuses the size or format, and then leaves no sample behind.
RawFrameSample* createRawFrameSample(PixelBufferFactory& buffers, QSize size, PixelFormat format);

} // namespace core::media
