#pragma once

#include "libcore/video/source/source.h"

namespace core::video::source::info {
class MovieInfo;
}

namespace core::video::source {

// A local movie file in a layer. The movie facade opens and decodes the file; its callback is the clock: the
// mixer's reads of the sound decide which picture is current, so the picture drawn is the one being heard.
// The source maps the movie's state, draws the current picture through the layer's crop and shows the movie's
// errors (untranslated) and a loading animation while the movie buffers.
//
// Threads: construction, play, pause, setPosition and the crop on the UI thread; draw, drawForUser,
// currentFrame and frameSize on the video thread; readAudio on the mixer's thread; state on any thread. The
// callback guards its own state; the crop is guarded by the croppable part.
class Movie : public Source
{
    Q_OBJECT

public:
    Movie(ICore* core, QSharedPointer<info::MovieInfo> info, int id);
    ~Movie() override;

    // Loading while the movie opens or seeks, ready once its video opened, failed otherwise.
    int state() const override;
    void play() override;
    void pause() override;
    bool isPaused() const override;
    // Noise when the movie failed; nothing until a first picture plays.
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    // The movie's error text, or the loading animation while it buffers.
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

    // The text drawForUser shows for the movie's error, empty when it has none.
    QString errorMessage() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
