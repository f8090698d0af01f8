#include "libcore/video/effects/stack.h"

#include "libcore/misc/cursor.h"

#include <atomic>

namespace core::video::effects {

struct Stack::Impl
{
    ICore* core = nullptr;
    // Read by the drawing thread.
    std::atomic<bool> visible{true};
};

Stack::Stack(ICore* core) : d(std::make_unique<Impl>())
{
    d->core = core;
}

Stack::~Stack() = default;

int Stack::count() const
{
    return 0;
}

void Stack::setVisible(bool visible)
{
    if (d->visible.exchange(visible) == visible)
        return;
    save(true);
}

bool Stack::isVisible() const
{
    return d->visible;
}

void Stack::draw(QImage* image, VideoBoxEffectContext* context)
{
    // No effects: the frame stays as it is.
}

void Stack::drawForUser(QPainter* painter, QRectF const& previewRect) {}

bool Stack::isFocused() const
{
    return false;
}

void Stack::setSelect(bool selected) {}

misc::CursorShape Stack::cursorShape() const
{
    return misc::CursorShape::Arrow;
}

bool Stack::mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers)
{
    return false;
}

bool Stack::mouseLeftButtonPressEvent(QPointF const& point)
{
    return false;
}

void Stack::mouseLeftButtonReleaseEvent(QPointF const& point) {}

void Stack::loadFromSettings()
{
    d->visible = getValue(QStringLiteral("visible"), d->visible.load()).toBool();
}

bool Stack::saveToSettings(bool full)
{
    TransactionGuard guard;
    if (!guard.isOpen())
        return false;
    if (!setObjectsID(QStringLiteral("effect_insts"), {}, true))
        return false;
    if (!setValue(QStringLiteral("visible"), d->visible.load()))
        return false;
    return guard.commit();
}

} // namespace core::video::effects
