#pragma once

#include "libcore/video/source/duration_source.h"

namespace core::video::source::info {
class NDISourceInfo;
}

namespace core::video::source {

// An NDI source of the network in a layer, through a receiver client of the NDI explorer. Noise while the
// receiver connects or is gone; the latest received picture through the layer's own crop while it receives.
// The sound comes from the receiver on demand.
//
// Threads: construction, play, pause and the crop on the UI thread; draw, currentFrame and frameSize on the video
// thread; readAudio on the mixer's thread. The receiver client guards its own frames and sound; the crop is
// guarded by the croppable part.
class NDISource : public DurationSource
{
    Q_OBJECT

public:
    NDISource(ICore* core, QSharedPointer<info::NDISourceInfo> const& info, int id);
    // Hands the receiver back to the explorer while there is one.
    ~NDISource() override;

    // Ready while receiving, loading while connecting, failed otherwise (no receiver, or one that failed).
    int state() const override;
    void play() override;
    void pause() override;
    bool isPaused() const override;
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    void readAudio(float* buffer, unsigned int frames) override;
    bool hasAudio() const override;
    std::shared_ptr<media::IVideoSample> currentFrame() const override;
    // Always invalid: the sender's size may change with any frame.
    QSize frameSize() const override;
    QRectF croppedRect() const override;
    void setCroppedRect(QRectF const& rect) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
