#pragma once

#include "libcore/media/i_video_sample.h"
#include "libcore/video/render/i_upload_frame.h"

#include <QImage>

#include <memory>

namespace core::media {

// A frame in main memory, optionally a view onto a native capture buffer. This is the frame that leaves the
// engine: the composed live frame and every frame handed to consumers.
class ImageSample : public IVideoSample, public video::render::IUploadFrame
{
    Q_OBJECT

public:
    ImageSample();
    // Shares the image's pixels; nothing is copied.
    explicit ImageSample(QImage const& image);
    ~ImageSample() override;

    QImage& image() { return m_image; }
    QImage const& image() const { return m_image; }
    std::shared_ptr<INativeSample> const& nativeSample() const { return m_nativeSample; }

    // IVideoSample
    QSize size() const override;
    QRectF rectF() const override;
    QRect rect() const override;
    // Free when the size is unchanged; otherwise a new image whose old pixels are gone.
    void resize(QSize const& size) override;
    void clear(QColor const& color) override;
    bool isValid() const override;
    PixelFormat format() const override;
    // Makes the image a view of the native sample's pixels; from then on the times and the format are the
    // native sample's.
    void setNativeSample(std::shared_ptr<INativeSample> const& sample) override;
    void setEndTime(std::chrono::milliseconds const& time) override;
    std::chrono::milliseconds startTime() const override;
    std::chrono::milliseconds endTime() const override;

    // IUploadFrame
    int width() const override;
    int height() const override;
    int stride(int plane) const override;
    std::uint8_t const* data() const override;
    std::size_t bufferSize() const override;

private:
    void releaseNativeSample();

    QImage m_image;
    std::shared_ptr<INativeSample> m_nativeSample;
    // The first byte of the view made by the native sample, so that letting go of the buffer can drop the view.
    std::uint8_t const* m_nativeView = nullptr;
};

} // namespace core::media
