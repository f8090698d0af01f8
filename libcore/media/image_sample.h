#pragma once

#include "libcore/media/i_video_sample.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <mutex>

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

    // Marks the pixels as the sample's own (not a view of another buffer) and never to change again: a decoded
    // picture, say. Another sample may then show them in place of its own pixels (see showPixelsOf).
    void setFixedPixels() { m_fixedPixels = true; }
    bool hasFixedPixels() const { return m_fixedPixels; }
    // Shows the pixels of a sample with fixed pixels of 32-bit RGB in place of this one's, without a copy: as a
    // read-only view in premultiplied ARGB (the same bytes, all opaque). The other sample is held meanwhile and this
    // one's own image kept aside; a write through image() copies the view first. stopShowing(), resize(), clear()
    // and a native sample bring the own image back. Nothing happens for a sample of another kind.
    void showPixelsOf(std::shared_ptr<ImageSample const> const& fixed);
    void stopShowing();
    bool isShowingAnother() const { return m_shown != nullptr; }

    // One picture made from fixed pixels (a still picture laid over a colour, say), kept with them for as long as
    // they live so that it is made once rather than every frame. key says what it was made of; a picture kept under
    // another key is replaced. Any thread.
    std::shared_ptr<ImageSample const> derivedPicture(std::uint64_t key) const;
    void keepDerivedPicture(std::uint64_t key, std::shared_ptr<ImageSample const> picture) const;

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
    bool m_fixedPixels = false;
    // While another sample's pixels are shown: that sample, and this one's own image.
    std::shared_ptr<ImageSample const> m_shown;
    QImage m_ownImage;
    std::shared_ptr<INativeSample> m_nativeSample;
    // The first byte of the view made by the native sample, so that letting go of the buffer can drop the view.
    std::uint8_t const* m_nativeView = nullptr;
    mutable std::mutex m_derivedMutex;
    mutable std::uint64_t m_derivedKey = 0;
    mutable std::shared_ptr<ImageSample const> m_derived;
};

} // namespace core::media
