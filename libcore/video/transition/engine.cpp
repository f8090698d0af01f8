/*
 * Times one transition and turns the elapsed share of its duration into pictures and mixed sound.
 * start() records the run under a lock and arms a single-shot timer; the drawing, mixing and query
 * methods each copy that state once through Impl::run() and work from the copy, so the numbers
 * within one call agree. The timer only clears the running flag and emits finished(), while the
 * progress comes from the elapsed-time clock. Type, duration and clock are kept after the end, so
 * a run that is over still draws at progress 1.
 */
#include "libcore/video/transition/engine.h"

#include "libcore/audio/helpers.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/transition/drawing.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace core::video::transition {

namespace {

// One look at the run, taken under the engine's lock: the answers drawn from it agree with each other.
struct Run
{
    bool running = false;
    Type type = Type::Crossfade;
    qint64 duration = 0;
    // Milliseconds since start(), or 0 before the first one; it goes on growing after the run has
    // ended.
    qint64 elapsed = 0;

    bool isThroughColor() const { return type == Type::ThroughBlack || type == Type::ThroughWhite; }
    // Also true for a duration of 0, and so before the first start, which keeps progress() from
    // dividing by zero. With a duration of 1000, an elapsed 250 gives 0.25 and an elapsed 1200
    // gives 1.
    bool isComplete() const { return elapsed >= duration; }
    double progress() const { return isComplete() ? 1.0 : double(elapsed) / double(duration); }
};

} // namespace

struct Engine::Impl
{
    explicit Impl(Engine* q) : q(q), timer(new QTimer(q))
    {
        timer->setSingleShot(true);
        // A coarse timer may fire a little early, which would end the transition before its last frames.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, q, [this] { onTransitionFinished(); });
    }

    void onTransitionFinished()
    {
        {
            // The lock ends before the signal goes out: a directly connected slot may call
            // isRunning() or start(), which take the same non-recursive mutex. With the flag
            // already cleared, such a slot can start the next run.
            std::lock_guard<std::mutex> lock(mutex);
            running = false;
        }
        emit q->finished();
    }

    Run run() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return Run{running, type, duration, elapsed.isValid() ? elapsed.elapsed() : 0};
    }

    Engine* const q;
    // The run is started and ended on the engine's thread, and read by the threads that draw and mix it (the video
    // and audio threads), so its state is kept under this lock. Held only to read or write these four.
    mutable std::mutex mutex;
    bool running = false;
    QElapsedTimer elapsed;
    Type type = Type::Crossfade;
    qint64 duration = 0;
    // Made and used on the drawing thread only.
    std::shared_ptr<render::ITransitionRenderer> renderer;
    QTimer* const timer;
};

Engine::Engine(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

Engine::~Engine() = default;

void Engine::start(Type type, std::chrono::milliseconds duration)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->running) {
            return;
        }
        // Random is settled once, here, so that all frames of the run use the same type. Without
        // Cut and Random, sixteen of the eighteen types remain, and the remainder gives an index
        // from 0 to 15.
        if (type == Type::Random) {
            QVector<Type> candidates = typeList();
            candidates.removeOne(Type::Cut);
            candidates.removeOne(Type::Random);
            type = candidates.at(std::rand() % candidates.size());
        }
        d->type = type;
        d->duration = duration.count();
        d->running = true;
        d->elapsed.start();
    }
    // QTimer counts in int milliseconds: a longer duration is capped instead of overflowing in the
    // cast, and one of 0 or less becomes 1.
    qint64 const interval = std::clamp<qint64>(duration.count(), 1, std::numeric_limits<int>::max());
    d->timer->start(int(interval));
}

bool Engine::isRunning() const
{
    return d->run().running;
}

bool Engine::isFinished() const
{
    return !d->run().running;
}

Type Engine::type() const
{
    return d->run().type;
}

std::chrono::milliseconds Engine::duration() const
{
    return std::chrono::milliseconds(d->run().duration);
}

double Engine::progress() const
{
    return d->run().progress();
}

bool Engine::isCutType() const
{
    return d->run().type == Type::Cut;
}

bool Engine::needBackground() const
{
    Run const run = d->run();
    if (!run.isThroughColor()) {
        return true;
    }
    // The exact opposite of the test in needForeground(): for the same moment one side is needed
    // and the other is not. At 500 of 1000 ms the progress is 0.5, and the incoming side already
    // has its turn.
    return !run.isComplete() && run.progress() < 0.5;
}

bool Engine::needForeground() const
{
    Run const run = d->run();
    if (!run.isThroughColor()) {
        return true;
    }
    return run.isComplete() || run.progress() >= 0.5;
}

void Engine::draw(QPainter* painter, QRect const& rect, QImage const& incoming, QImage const& outgoing)
{
    Run const run = d->run();
    float const progress = run.isComplete() ? 1.0f : float(run.elapsed) / float(run.duration);
    QRectF const target(rect);
    // The order matters: the incoming picture has to land on top of the outgoing one.
    drawBackgroundWithTransition(painter, target, outgoing, progress, run.type);
    drawForegroundWithTransition(painter, target, incoming, progress, run.type);
}

void Engine::drawOver(QPainter* painter, QRect const& rect, QColor const& background, QImage const& incoming,
                      QImage const& outgoing)
{
    Run const run = d->run();
    float const progress = run.isComplete() ? 1.0f : float(run.elapsed) / float(run.duration);
    drawTransitionOver(painter, rect, background, incoming, outgoing, progress, run.type, &helpers::BandPool::shared());
}

void Engine::draw(std::shared_ptr<media::IVideoSample>& target, QRect const& rect,
                  std::shared_ptr<media::IVideoSample> const& incoming,
                  std::shared_ptr<media::IVideoSample> const& outgoing, render::IContext* context)
{
    // Once a renderer is kept, the context is no longer looked at. The member is set only after
    // both checks, so a call that throws leaves it empty and the next call tries again.
    if (!d->renderer) {
        if (!context) {
            throw std::invalid_argument("A transition needs a render context to draw on the GPU.");
        }
        std::shared_ptr<render::IFactory> const factory = context->factory();
        std::shared_ptr<render::ITransitionRenderer> renderer(factory ? factory->createTransitionRenderer() : nullptr);
        if (!renderer) {
            throw std::invalid_argument("The render context makes no transition renderer; draw with a painter.");
        }
        d->renderer = std::move(renderer);
    }
    Run const run = d->run();
    d->renderer->run(run.type, target, rect, incoming, outgoing, run.progress());
}

void Engine::mergeAudio(float* output, float const* incoming, float const* outgoing, unsigned int frameCount)
{
    // Read once, so that the two weights add up to 1: at progress 0.25 the incoming side counts
    // 0.25 and the outgoing 0.75.
    float const x = float(progress());
    audio::helpers::combine(output, incoming, outgoing, frameCount, 2, x, 1.0f - x);
}

} // namespace core::video::transition

#include "moc_engine.cpp"
