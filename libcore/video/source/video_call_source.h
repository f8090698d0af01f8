#pragma once

#include "libcore/video/source/source.h"

#include <QString>

#include <memory>

namespace core::video::source::info {
class VideoCallInfo;
}

namespace core::video::source {

// The other party of a one-to-one video call in a layer: a viewer of the contact's call line, its picture drawn
// through the call's crop (held still while paused), and over the layer how the call stands. No sound of its own:
// the call's voice reaches the mix through the call itself.
//
// Threads: construction, play, pause, drawForUser on the UI thread; draw, currentFrame and frameSize on the video
// thread. The call's viewer guards its picture and mirrors state and status in atomics.
class VideoCall : public Source
{
    Q_OBJECT

public:
    VideoCall(ICore* core, QSharedPointer<info::VideoCallInfo> const& info, int id);
    ~VideoCall() override;

    // Loading while the call rings and connects, ready while it is connected, failed otherwise.
    int state() const override;
    void play() override;
    void pause() override;
    bool isPaused() const override;
    unsigned int duration() const override;
    void setPosition(float position) override;
    float position() const override;
    bool hasAudio() const override;
    void readAudio(float* buffer, unsigned int frames) override;

    // The peer's picture while the call is connected; while paused, the one current at the first draw after the
    // pause.
    std::shared_ptr<media::IVideoSample> currentFrame() const override;
    // (-1, -1) while there is no picture.
    QSize frameSize() const override;
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    // The call's outcome or state as text, or the loading animation while it connects.
    void drawForUser(QPainter* painter, QRectF const& rect) override;

    // The call's own crop: it lasts one call.
    QRectF croppedRect() const override;
    void setCroppedRect(QRectF const& rect) override;
    bool isCroppedAtHubLevel() const override;

    // The text drawForUser shows; empty while the call connects or runs.
    QString userMessage() const;
    // A call's length as hours, minutes and seconds; the hours go on past 24.
    static QString durationText(unsigned seconds);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
