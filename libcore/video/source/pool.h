#pragma once

#include "libcore/audio/i_stream.h"

#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSharedPointer>
#include <QSizeF>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::video {
class ICore;
struct LayerTransform;
} // namespace core::video

namespace core::video::helpers {
class DeferredCanvas;
}

namespace core::video::render {
class IContext;
}

namespace core::video::transition {
class Transition;
}

namespace core::video::source {

class Source;

// The source a layer shows, and the change from one source to the next through the layer's transition. Sources
// are set and transitions run on the thread that made the pool (the UI thread); the layer draws on the video thread
// and the mixer reads sound on its own; a switch never lands in the middle of a drawn frame or an audio buffer.
// transitionStarted() and transitionFinished() are emitted with no lock held, so their receivers may draw, read
// sound or set the next source.
class Pool : public QObject, public audio::IStream
{
    Q_OBJECT

public:
    explicit Pool(ICore* core);
    ~Pool() override;

    // Makes the source current and runs the transition to it. While a transition runs the change waits for it to
    // end, and only the latest source set meanwhile is shown next. Setting the current source again changes
    // nothing; a null source stands for the nothing-source.
    void setSource(QSharedPointer<Source> source);
    // Never null; a None source until the first set.
    QSharedPointer<Source> source() const;
    // The layer's transition settings, saved with the player.
    transition::Transition& transition() const;

    void setFocus(bool focus);
    // Passed to the current source; a source that starts coming in takes the pool's flag.
    void setActive(bool active);

    // Draws the current source, or while a transition runs both sources blended, into the rectangle of the layer in
    // the target. sourceSize receives the size of the source region drawn (not while a transition is drawn),
    // paintedRect the region of the target painted. A deferred target takes the source's draws on the software
    // back-end (see helpers::DeferredCanvas); what it put off is made first otherwise.
    void draw(std::shared_ptr<media::IVideoSample> const& target, QRectF const& rect, LayerTransform const& transform,
              render::IContext* context, QSizeF* sourceSize = nullptr, QRect* paintedRect = nullptr,
              helpers::DeferredCanvas* deferred = nullptr);
    // Draws the given sample in the layer's place instead of a ready source (a keying background, say); a source
    // that is loading or failed draws itself. Nothing for a null sample.
    void drawImage(std::shared_ptr<media::IVideoSample> const& sample,
                   std::shared_ptr<media::IVideoSample> const& target, QRectF const& rect,
                   LayerTransform const& transform, render::IContext* context);

    // Interleaved stereo; during a transition the two sources cross-faded with its progress.
    void readAudio(float* buffer, unsigned int frames) override;
    // Whether the current, the incoming or the outgoing source has sound.
    bool hasAudio() const;

signals:
    void transitionStarted();
    void transitionFinished();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
