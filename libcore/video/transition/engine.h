#pragma once

#include "libcore/video/transition/type.h"

#include <QObject>

#include <chrono>
#include <memory>

class QColor;
class QImage;
class QPainter;
class QRect;

namespace core::media {
class IVideoSample;
}

namespace core::video::render {
class IContext;
}

namespace core::video::transition {

// Runs one transition in time and draws it, on the CPU with a painter or through the GPU back-end's transition
// renderer, and mixes the sound of the two sides. Lives on the thread that made it: its timer runs there, and runs
// start there. Every other operation may be called from any thread (the video and audio threads draw and mix the
// run while the engine's thread starts and ends it); draw with the GPU form only ever from one thread.
class Engine : public QObject
{
    Q_OBJECT

public:
    explicit Engine(QObject* parent = nullptr);
    ~Engine() override;

    // Ignored while a transition runs. Random picks one of the drawn types; a duration of 0 finishes at once
    // (finished() comes from the event loop a millisecond later).
    void start(Type type, std::chrono::milliseconds duration);
    bool isRunning() const;
    bool isFinished() const;
    // Those of the current or last run (for Random, the type it picked); undefined before the first start.
    Type type() const;
    std::chrono::milliseconds duration() const;
    // 0 to 1 with the elapsed time.
    double progress() const;
    bool isCutType() const;
    // Whether the outgoing (incoming) side shows at all now, so callers can skip rendering the other one.
    bool needBackground() const;
    bool needForeground() const;

    void draw(QPainter* painter, QRect const& rect, QImage const& incoming, QImage const& outgoing);
    // rect filled with the background colour first, in the same pass over the frame as the pictures where the
    // type allows (see drawTransitionOver); the progress is read once for the whole frame.
    void drawOver(QPainter* painter, QRect const& rect, QColor const& background, QImage const& incoming,
                  QImage const& outgoing);
    // Needs a context whose factory makes a transition renderer (the GPU back-ends); made on first use and kept
    // for the engine's life. Throws std::invalid_argument for a null context or one that makes no renderer.
    void draw(std::shared_ptr<media::IVideoSample>& target, QRect const& rect,
              std::shared_ptr<media::IVideoSample> const& incoming,
              std::shared_ptr<media::IVideoSample> const& outgoing, render::IContext* context);
    // Interleaved stereo, frameCount x 2 values: incoming weighted by the progress, outgoing by the rest.
    void mergeAudio(float* output, float const* incoming, float const* outgoing, unsigned int frameCount);

signals:
    void finished();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::transition
