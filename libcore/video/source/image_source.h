#pragma once

#include "libcore/video/source/duration_source.h"

#include <cstdint>

namespace core::video::source::info {
class ImageInfo;
}

namespace core::video::source {

// A still or animated picture file. Every frame is decoded in the background on Qt's global pool, each frame is
// uploaded to the render back-end the first time it is shown, and an animation steps through its frames by their
// own delays, looping.
//
// Threads: construction, play, pause, setPosition and the taking over of the loaded frames run on the thread that
// owns the source (the UI thread); draw on the video thread; state, currentFrame and frameSize on any thread.
class Image : public DurationSource
{
    Q_OBJECT

public:
    // How much decoding a file may cost. A file of frames whose decoded pictures would go past either bound is
    // refused as a whole before the frame that would cross it is decoded, so that a hostile or mistaken file from
    // a playlist or a project cannot exhaust memory.
    struct Limits
    {
        // Pixels, for the width and for the height of each frame.
        int maxSide = 16384;
        // Width x height x 4 bytes, summed over the frames.
        std::int64_t maxDecodedBytes = std::int64_t(1) << 30;
    };

    Image(ICore* core, QSharedPointer<info::ImageInfo> info, int id);
    Image(ICore* core, QSharedPointer<info::ImageInfo> info, int id, Limits limits);
    ~Image() override;

    // Loading until the loaded frames have been taken over on the owning thread; then ready with at least one
    // frame and failed without (unreadable, missing, or refused by the limits).
    int state() const override;
    void play() override;
    void pause() override;
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    // A refused file says why; any other failure gets the base's message.
    void drawForUser(QPainter* painter, QRectF const& rect) override;
    // The uploaded sample of the current frame, or of the frame before it while the current one waits for its
    // upload; null before the first draw and unless ready.
    std::shared_ptr<media::IVideoSample> currentFrame() const override;
    // 0 x 0 while there is no current frame.
    QSize frameSize() const override;
    QRectF croppedRect() const override;
    void setCroppedRect(QRectF const& rect) override;

    // The text drawForUser shows over the layer, empty while there is none.
    QString errorMessage() const;

    // Measures the frame delays of an animation with this clock from now on instead of the steady clock; the
    // clock is read on the owning thread and on the video thread, under the source's lock.
    void setFrameClock(Clock clock);

private slots:
    void onImageLoaded();

private:
    std::shared_ptr<media::IVideoSample> uploadImage(QImage const& picture) const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
