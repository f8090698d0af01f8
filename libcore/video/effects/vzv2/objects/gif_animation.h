#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

namespace core::video::effects::vzv2 {

// A source of animation frames for an effect that draws one frame per video frame.
class IAnimation
{
public:
    virtual ~IAnimation() = default;

    // The frame due now, fitted into `size` with its own proportions kept (so possibly narrower or lower); a null
    // image when nothing decodes.
    virtual QImage currentFrame(QSize const& size) const = 0;
    // The next currentFrame starts again at the first frame.
    virtual void restart() = 0;
};

// The frames of an animated GIF or WebP image, timed by the delays stored in the image against a monotonic clock
// (not the video frame rate). Animations of at most 60 frames keep each frame scaled to the size last asked for it.
// The decoder is made on the first request, so constructing one costs nothing but the copy of the bytes.
//
// Threads: currentFrame belongs to the drawing (video) thread alone; restart may be called from any thread and only
// sets an atomic request that the next currentFrame takes. No lock is taken.
class GIFAnimation : public IAnimation
{
public:
    // `repeat`: whether the animation starts again after its last frame, or stays on it until restart().
    GIFAnimation(QByteArray const& data, bool repeat);
    ~GIFAnimation() override;

    GIFAnimation(GIFAnimation const&) = delete;
    GIFAnimation& operator=(GIFAnimation const&) = delete;

    // Moves the animation on to the frame due now; const for its callers, which only ask for the frame.
    QImage currentFrame(QSize const& size) const override;
    void restart() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::vzv2
