#include "libcore/video/mouse/mouse_manager.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/mouse/i_mouse.h"

#include <QSharedPointer>

namespace core::video::mouse {

struct MouseManager::Impl
{
    struct Role
    {
        box::IBox* box = nullptr;
        QSharedPointer<IMouse> mouse;
        QMetaObject::Connection cursor;
    };

    MouseManager* owner = nullptr;
    ICore* core = nullptr;
    Role global;
    Role current;
    Mode mode = Mode::Normal;
    bool clickCandidate = false;
    QPointF pressPosition;
    bool rightPressed = false;

    void setBox(Role& role, box::IBox* box)
    {
        QSharedPointer<IMouse> mouse = box ? box->mouseInterface() : QSharedPointer<IMouse>();
        if (mouse == role.mouse)
            return;
        role.box = box;
        QObject::disconnect(role.cursor);
        role.mouse = mouse;
        if (mouse)
            role.cursor = QObject::connect(mouse.data(), &IMouse::cursorShapeChanged, owner,
                                           [this](misc::CursorShape shape) { emit owner->cursorShapeChanged(shape); });
    }

    // The mice in the order a move, a press or a wheel turn is offered to them.
    std::pair<IMouse*, IMouse*> routingOrder() const
    {
        IMouse* const g = global.mouse.data();
        IMouse* const c = current.mouse.data();
        if (mode == Mode::Normal && !c->isCaptured())
            return {g, c};
        return {c, g};
    }

    template <typename Call> bool offer(Call call) const
    {
        auto const [first, second] = routingOrder();
        if (first && call(first))
            return true;
        return second && call(second);
    }
};

MouseManager::MouseManager(ICore* core) : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->core = core;
}

MouseManager::~MouseManager()
{
    QObject::disconnect(d->global.cursor);
    QObject::disconnect(d->current.cursor);
}

void MouseManager::setGlobalBox(box::IBox* box)
{
    d->setBox(d->global, box);
}

void MouseManager::setCurrentBox(box::IBox* box)
{
    d->setBox(d->current, box);
}

void MouseManager::enter()
{
    if (!d->current.mouse)
        return;
    if (d->global.mouse)
        d->global.mouse->enter();
    d->current.mouse->enter();
}

void MouseManager::leave()
{
    if (!d->current.mouse)
        return;
    if (d->global.mouse)
        d->global.mouse->leave();
    d->current.mouse->leave();
}

void MouseManager::move(QPointF const& position, QFlags<Qt::KeyboardModifier> modifiers)
{
    if (!d->current.mouse)
        return;
    // Every move is routed afresh: a handler that lost the pointer to the other box must hear of it.
    leave();
    d->offer([&](IMouse* mouse) { return mouse->move(position, modifiers); });
    if (d->clickCandidate && !(position == d->pressPosition))
        d->clickCandidate = false;
}

void MouseManager::pressLeftButton(QPointF const& position)
{
    if (!d->current.mouse)
        return;
    d->offer([&](IMouse* mouse) { return mouse->pressLeftButton(position); });
    d->clickCandidate = true;
    d->pressPosition = position;
}

void MouseManager::releaseLeftButton(QPointF const& position)
{
    if (!d->current.mouse)
        return;
    if (!d->global.mouse || !d->global.mouse->releaseLeftButton(position))
        d->current.mouse->releaseLeftButton(position);
    d->clickCandidate = false;
}

void MouseManager::pressRightButton(QPointF const&)
{
    d->rightPressed = true;
}

void MouseManager::releaseRightButton(QPointF const&)
{
    d->rightPressed = false;
}

void MouseManager::mouseWheel(QPointF const&, int delta, QFlags<Qt::KeyboardModifier> modifiers)
{
    if (!d->current.mouse)
        return;
    d->offer([&](IMouse* mouse) { return mouse->mouseWheel(delta, modifiers); });
}

Mode MouseManager::mouseMode() const
{
    return d->mode;
}

void MouseManager::setMouseMode(Mode const& mode)
{
    if (mode == d->mode)
        return;
    d->mode = mode;
    emit mouseModeChanged();
}

} // namespace core::video::mouse
