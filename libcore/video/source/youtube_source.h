#pragma once

#include "libcore/video/source/source.h"

#include <cstdint>

namespace core::video::source::info {
class YoutubeInfo;
}

namespace core::media {
enum class YoutubeQuality : std::int32_t;
}

namespace core::video::source {

// A web video in a layer. The web-video back-end resolves the page and plays its stream; the source maps its
// state, draws its current picture through the layer's crop and shows its errors, translated, over the layer.
// The mixer's reads of the sound are the clock: readAudio pulls the back-end's frames, and the frame whose sound
// is being read is the one draw shows.
//
// Threads: construction, play, pause, setPosition, the crop and destruction on the UI thread; draw, currentFrame
// and frameSize on the video thread; readAudio on the mixer's thread; drawForUser and state on any thread. The
// lock guards the current frame and its read offset (shared by the mixer and the video thread) and is not held
// while sound is copied; the paused flag is atomic, written by the UI thread and read by the mixer.
class Youtube : public Source
{
    Q_OBJECT

public:
    Youtube(ICore* core, QSharedPointer<info::YoutubeInfo> info, int id);
    ~Youtube() override;

    // Loading while the page resolves and the stream opens, ready once it plays, failed otherwise.
    int state() const override;
    void play() override;
    // A paused web video is silent and keeps showing the frame that was current.
    void pause() override;
    bool isPaused() const override;
    // Noise when the video failed; nothing until a first frame is heard.
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    void drawForUser(QPainter* painter, QRectF const& rect) override;
    void readAudio(float* buffer, unsigned int frames) override;
    unsigned int duration() const override;
    void setPosition(float position) override;
    float position() const override;
    bool hasAudio() const override;
    std::shared_ptr<media::IVideoSample> currentFrame() const override;
    QSize frameSize() const override;
    QRectF croppedRect() const override;
    void setCroppedRect(QRectF const& rect) override;

    // The text drawForUser shows for the back-end's error, translated; empty when it has none.
    QString errorMessage() const;

    // The back-end's quality for a descriptor's quality value: 0, 1 and 2 as they are, any other as high.
    static media::YoutubeQuality qualityOf(std::int32_t value);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
