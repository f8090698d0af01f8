#pragma once

#include "libcore/video/source/duration_source.h"

#include <chrono>
#include <memory>

namespace core::video::source::info {
class IPCameraInfo;
}

namespace core::video::source {

// An IP camera of the settings in a layer. The descriptor names the camera's settings entry, which supplies the
// address, the buffer time, the transport and (only when its authorisation flag is set) the credentials; the
// source joins the camera's shared hub through the connector and shows what its client gives. The crop is the
// hub's, shared by every layer of the camera. While the client reports the camera failed, the source asks the
// connector for a new client every retry interval (5 s), with the entry as it is then, so a camera that comes
// back plays again without the layer being made anew. The new client replaces the failed one once it plays; one
// that fails too is dropped, and the layer stays failed meanwhile.
//
// Threads: construction, play, pause, the crop and the retry timers on the UI thread; draw, currentFrame and
// frameSize on the video thread; readAudio on the mixer's thread. The client pointer is swapped by a retry under
// the source's mutex; the others copy it under that mutex and use the copy without it. The client guards its own
// frames and sound.
class IPCamera : public DurationSource
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kRetryInterval{5000};

    IPCamera(ICore* core, QSharedPointer<info::IPCameraInfo> info, int id);
    ~IPCamera() override;

    // Loading while the stream connects, ready while it plays, failed when it gave up or stopped answering.
    int state() const override;
    void play() override;
    void pause() override;
    bool hasAudio() const override;
    // Noise while the camera has failed or before its first picture.
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    // "IP camera is not responding" while the camera has failed.
    void drawForUser(QPainter* painter, QRectF const& rect) override;
    void readAudio(float* buffer, unsigned int frames) override;
    std::shared_ptr<media::IVideoSample> currentFrame() const override;
    QSize frameSize() const override;
    QRectF croppedRect() const override;
    void setCroppedRect(QRectF const& rect) override;
    bool isCroppedAtHubLevel() const override;

    // The camera's stream address, from its settings entry.
    QString url() const;
    // How often a failed camera is tried again; for the tests.
    void setRetryInterval(std::chrono::milliseconds interval);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
