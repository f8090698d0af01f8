/*
 * Picks one of two inner effects at construction, trying the animated one first, and hands later
 * calls to that same object. The focus flag is read on this wrapper and gates only hover moves and
 * preview drawing; the other calls pass through whatever it says.
 */
#include "libcore/video/effects/vzv1/object_effect.h"

#include "libcore/video/effects/vzv1/animated_object_effect.h"
#include "libcore/video/effects/vzv1/simple_object_effect.h"

#include <QPointF>
#include <QSize>

namespace core::video::effects::vzv1 {

namespace {

std::unique_ptr<AbstractEffect> innerEffect(EffectHash const& hash, QString const& path,
                                            QByteArray const& configuration)
{
    // Construction itself is the test: any exception here leads to the fallback, and only one from
    // the second constructor reaches the caller.
    try {
        return std::make_unique<AnimatedObjectEffect>(hash, path, configuration);
    } catch (...) {
        // No script, one that stores no loop, or a first frame that is missing: the package is a picture sequence.
    }
    return std::make_unique<SimpleObjectEffect>(hash, path, configuration);
}

} // namespace

ObjectEffect::ObjectEffect(EffectHash const& hash, QString const& path, QByteArray const& configuration)
    : AbstractEffect(EffectType::Vzv1Object, EngineType::Object, hash), d(innerEffect(hash, path, configuration))
{}

ObjectEffect::~ObjectEffect() = default;

void ObjectEffect::show()
{
    d->show();
}

void ObjectEffect::hide()
{
    d->hide();
}

VisualState ObjectEffect::visualState() const
{
    return d->visualState();
}

void ObjectEffect::draw(QImage* image, VideoBoxEffectContext* context)
{
    d->draw(image, context);
}

QByteArray ObjectEffect::saveSettings() const
{
    return d->saveSettings();
}

void ObjectEffect::drawForUser(QPainter* painter, QRectF const& previewRect)
{
    if (focus())
        d->drawForUser(painter, previewRect);
}

void ObjectEffect::mouseMoveEvent(QPointF const& point)
{
    if (focus())
        d->mouseMoveEvent(point);
}

bool ObjectEffect::mouseLeftButtonPressEvent(QPointF const& point)
{
    // No focus test, so a press also reaches an effect that is not selected; the inner effect's
    // answer is returned unchanged.
    return d->mouseLeftButtonPressEvent(point);
}

void ObjectEffect::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    // Also ungated: a release still arrives when the focus was lost after the press.
    d->mouseLeftButtonReleaseEvent(point);
}

misc::CursorShape ObjectEffect::cursorShape() const
{
    return d->cursorShape();
}

void ObjectEffect::updateEffectArea(QSize const& frameSize)
{
    d->updateEffectArea(frameSize);
}

void ObjectEffect::setRect(QRectF const& rect)
{
    d->setRect(rect);
}

QRectF ObjectEffect::rect() const
{
    return d->rect();
}

AbstractEffect* ObjectEffect::inner() const
{
    // Ownership stays here, so the pointer is valid only while this effect lives.
    return d.get();
}

} // namespace core::video::effects::vzv1
