#pragma once

#include "libcore/settings/types/source_type.h"

#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QSizeF>

#include <memory>

class QPainter;
class QString;

namespace core::media {
class IVideoSample;
}

namespace core::metrics {
class Action;
}

namespace core::video {
class ICore;
class IPainter;
} // namespace core::video

namespace core::video::source::info {
class Info;
}

namespace core::video::source {

// One picture a layer can show, made from a descriptor. Drawing runs on the video thread, sound on the mixer's
// thread, and everything else on the UI thread.
class Source : public QObject
{
    Q_OBJECT

public:
    // What state() returns, for every kind.
    enum State : int
    {
        Loading = 0,
        Ready = 1,
        Failed = 2,
    };

    // The id is the playlist item the source was made for, -1 for none. A missing descriptor counts as the None
    // kind.
    Source(ICore* core, QSharedPointer<info::Info> info, int id);
    ~Source() override;

    virtual int state() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPaused() const = 0;
    // Paints into the target through the back-end's painter. sourceSize, when given, receives the size in source
    // pixels of what was drawn (kinds that do not know it leave it alone); paintedRect goes to the painter.
    virtual void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) = 0;
    // The overlay of the program's own views: error texts, never part of the composed frame.
    virtual void drawForUser(QPainter* painter, QRectF const& rect);
    // The whole, uncropped picture for the source-settings view.
    virtual void drawForSettingsUI(IPainter* painter, QRectF const& target, QSizeF* sourceSize);
    // Interleaved stereo.
    virtual void readAudio(float* buffer, unsigned int frames);
    // Milliseconds.
    virtual unsigned int duration() const = 0;
    // Fractions of the duration, 0 to 1.
    virtual void setPosition(float position) = 0;
    virtual float position() const = 0;
    virtual bool hasAudio() const;
    virtual std::shared_ptr<media::IVideoSample> currentFrame() const;
    virtual QSize frameSize() const;
    virtual QRectF croppedRect() const;
    virtual void setCroppedRect(QRectF const& rect);
    virtual bool isCroppedAtHubLevel() const;
    virtual void setCroppedAtHubLevel(bool cropped);

    int id() const;
    void setFocus(bool focus);
    bool hasFocus() const;
    info::Type type() const;
    QSharedPointer<info::Info> info() const;
    ICore* videoCore() const;
    bool isActive() const;
    void setActive(bool active);
    // Arial 10 points, white, centred in the rectangle; the painter's state is not saved.
    void drawMessage(QPainter* painter, QRectF const& rect, QString const& text) const;
    // Draws the crop (fractions of the frame) of a frame into the target, and says the crop's size in the frame's
    // pixels; either the painter or the size may be null.
    static void drawCroppedFrame(IPainter* painter, QRectF const& target,
                                 std::shared_ptr<media::IVideoSample> const& frame, QRectF const& crop,
                                 QSizeF* sourceSize, QRect* paintedRect);
    // The same through the source's own crop, or noise over the target while there is no frame.
    void drawFrameOrNoise(IPainter* painter, QRectF const& target, std::shared_ptr<media::IVideoSample> const& frame,
                          QSizeF* sourceSize, QRect* paintedRect) const;
    // The usage action that measures the source's life; null for the None kind.
    QSharedPointer<metrics::Action> metricsAction() const;

    static QRectF defaultCroppedRect();

signals:
    void croppedAtHubLevelChanged();
    void activeChanged(bool active);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
