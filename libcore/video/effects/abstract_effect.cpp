#include "libcore/video/effects/abstract_effect.h"

#include <QPointF>

#include <mutex>

namespace core::video::effects {

struct AbstractEffect::Impl
{
    Impl(EffectType type, EngineType engineType, EffectHash const& hash)
        : type(type), engineType(engineType), hash(hash)
    {}

    EffectType const type;
    EngineType const engineType;
    EffectHash const hash;
    QString sourcePath;
    // A standard mutex rather than QMutex: ThreadSanitizer follows its hand-over between the video thread and the
    // editing thread.
    mutable std::mutex stateLock;
    VisualState visualState = VisualState::Hidden;
    bool focus = false;
};

AbstractEffect::AbstractEffect(EffectType type, EngineType engineType, EffectHash const& hash)
    : d(std::make_unique<Impl>(type, engineType, hash))
{}

AbstractEffect::~AbstractEffect() = default;

void AbstractEffect::setFocus()
{
    d->focus = true;
}

void AbstractEffect::clearFocus()
{
    d->focus = false;
}

void AbstractEffect::show()
{
    setVisualState(VisualState::Shown);
}

void AbstractEffect::hide()
{
    setVisualState(VisualState::Hidden);
}

AbstractEffect::VisualState AbstractEffect::visualState() const
{
    std::lock_guard<std::mutex> const lock(d->stateLock);
    return d->visualState;
}

QByteArray AbstractEffect::saveSettings() const
{
    return QByteArray();
}

void AbstractEffect::drawForUser(QPainter*, QRectF const&) {}

void AbstractEffect::mouseMoveEvent(QPointF const&) {}

bool AbstractEffect::mouseLeftButtonPressEvent(QPointF const&)
{
    return false;
}

void AbstractEffect::mouseLeftButtonReleaseEvent(QPointF const&) {}

misc::CursorShape AbstractEffect::cursorShape() const
{
    return misc::CursorShape::Arrow;
}

void AbstractEffect::updateEffectArea(QSize const&) {}

void AbstractEffect::setRect(QRectF const&) {}

QRectF AbstractEffect::rect() const
{
    return QRectF(0, 0, 0, 0);
}

bool AbstractEffect::contains(QPointF const& point) const
{
    return rect().contains(point);
}

AbstractEffect::EffectType AbstractEffect::type() const
{
    return d->type;
}

EngineType AbstractEffect::engineType() const
{
    return d->engineType;
}

EffectHash AbstractEffect::hash() const
{
    return d->hash;
}

QString AbstractEffect::sourcePath() const
{
    return d->sourcePath;
}

void AbstractEffect::setSourcePath(QString const& path)
{
    d->sourcePath = path;
}

bool AbstractEffect::focus() const
{
    return d->focus;
}

void AbstractEffect::setVisualState(VisualState state)
{
    std::lock_guard<std::mutex> const lock(d->stateLock);
    d->visualState = state;
}

} // namespace core::video::effects
