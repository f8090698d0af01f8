#include "libcore/video/transition/engine.h"

#include "libcore/audio/helpers.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/video/render/back_end_objects.h"
#include "libcore/video/render/i_context.h"
#include "libcore/video/render/i_factory.h"
#include "libcore/video/transition/drawing.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>

namespace core::video::transition {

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
        running = false;
        emit q->finished();
    }

    qint64 elapsedMilliseconds() const { return elapsed.isValid() ? elapsed.elapsed() : 0; }

    bool isThroughColor() const { return type == Type::ThroughBlack || type == Type::ThroughWhite; }

    Engine* const q;
    bool running = false;
    QElapsedTimer elapsed;
    Type type = Type::Crossfade;
    qint64 duration = 0;
    std::shared_ptr<render::ITransitionRenderer> renderer;
    QTimer* const timer;
};

Engine::Engine(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

Engine::~Engine() = default;

void Engine::start(Type type, std::chrono::milliseconds duration)
{
    if (d->running) {
        return;
    }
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
    qint64 const interval = std::clamp<qint64>(d->duration, 1, std::numeric_limits<int>::max());
    d->timer->start(int(interval));
}

bool Engine::isRunning() const
{
    return d->running;
}

bool Engine::isFinished() const
{
    return !d->running;
}

Type Engine::type() const
{
    return d->type;
}

std::chrono::milliseconds Engine::duration() const
{
    return std::chrono::milliseconds(d->duration);
}

double Engine::progress() const
{
    qint64 const elapsed = d->elapsedMilliseconds();
    return elapsed < d->duration ? double(elapsed) / double(d->duration) : 1.0;
}

bool Engine::isCutType() const
{
    return d->type == Type::Cut;
}

bool Engine::needBackground() const
{
    if (!d->isThroughColor()) {
        return true;
    }
    return d->elapsedMilliseconds() < d->duration && progress() < 0.5;
}

bool Engine::needForeground() const
{
    if (!d->isThroughColor()) {
        return true;
    }
    return d->elapsedMilliseconds() >= d->duration || progress() >= 0.5;
}

void Engine::draw(QPainter* painter, QRect const& rect, QImage const& incoming, QImage const& outgoing)
{
    qint64 const elapsed = d->elapsedMilliseconds();
    float const progress = elapsed >= d->duration ? 1.0f : float(elapsed) / float(d->duration);
    QRectF const target(rect);
    drawBackgroundWithTransition(painter, target, outgoing, progress, d->type);
    drawForegroundWithTransition(painter, target, incoming, progress, d->type);
}

void Engine::draw(std::shared_ptr<media::IVideoSample>& target, QRect const& rect,
                  std::shared_ptr<media::IVideoSample> const& incoming,
                  std::shared_ptr<media::IVideoSample> const& outgoing, render::IContext* context)
{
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
    d->renderer->run(d->type, target, rect, incoming, outgoing, progress());
}

void Engine::mergeAudio(float* output, float const* incoming, float const* outgoing, unsigned int frameCount)
{
    float const x = float(progress());
    audio::helpers::combine(output, incoming, outgoing, frameCount, 2, x, 1.0f - x);
}

} // namespace core::video::transition
