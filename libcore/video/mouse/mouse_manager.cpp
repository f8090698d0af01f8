/*
 * Routes the preview's mouse events between two boxes, a global and a current one, and turns
 * clicks into object or layer selection and context menus. Moves, left presses and wheel turns go
 * through offer, which asks one box and then the other until one takes the event; the mouse mode
 * and the current box's capture set the order. A left press starts a click candidate that a move
 * elsewhere cancels; if it still stands when a box takes the release, that is the click. Without a
 * current box, pointer, left button and wheel events are dropped.
 */
#include "libcore/video/mouse/mouse_manager.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/misc/cursor.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/mouse/i_mouse.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"

#include <QPointer>
#include <QSharedPointer>

namespace core::video::mouse {

struct MouseManager::Impl
{
    struct Role
    {
        // Guarded: a box may go while the collection still has it in this role.
        QPointer<box::IBox> box;
        // Shared, so the dispatcher stays when its box goes while in this role; box then reads
        // null but mouse does not.
        QSharedPointer<IMouse> mouse;
        QMetaObject::Connection cursor;
    };

    MouseManager* owner = nullptr;
    ICore* core = nullptr;
    ClickFeatures features;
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
        // Without this, cursor changes of a box that has left the role would still reach the
        // preview.
        QObject::disconnect(role.cursor);
        role.mouse = mouse;
        if (mouse)
            role.cursor = QObject::connect(mouse.data(), &IMouse::cursorShapeChanged, owner,
                                           [this](misc::CursorShape shape) { emit owner->cursorShapeChanged(shape); });
    }

    // The box whose mouse took the call, in routing order; null when neither did.
    template <typename Call> box::IBox* offer(Call call) const
    {
        // Callers must have checked current.mouse, which is dereferenced here. In Normal mode the
        // global box comes first unless the current one holds a press; in any other mode, such as
        // Drawing, the current box does. A role's box may have gone, so a call that was taken can
        // still give null.
        Role const* const first = mode == Mode::Normal && !current.mouse->isCaptured() ? &global : &current;
        Role const* const second = first == &global ? &current : &global;
        if (first->mouse && call(first->mouse.data()))
            return first->box;
        if (second->mouse && call(second->mouse.data()))
            return second->box;
        return nullptr;
    }

    ObjectController* controller() const
    {
        box::ICollection* const collection = core ? core->boxCollection() : nullptr;
        return collection ? collection->objectController() : nullptr;
    }

    // The objects report whether the pointer is over them from the moves they were last given.
    static bool objectUnderPointer(box::IBox* box)
    {
        if (!box)
            return false;
        for (auto const& object : box->objects()) {
            if (object && object->isFocused())
                return true;
        }
        return false;
    }

    void selectByClick(box::IBox* box, QPointF const& position)
    {
        ObjectController* const objects = controller();
        if (!box || !clickCandidate) {
            // A click that no box took ends editing, if that feature is on, and selects nothing.
            if (features.editObjectByPress && objects)
                objects->stopEdit();
            return;
        }
        // For objects A, B, C with only B under the pointer, C is deselected, B selected and A
        // left alone. When none is under it, all are deselected and the layer at the position is
        // selected instead.
        auto const items = box->objects();
        // Topmost first; those below the one selected keep their state.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            QSharedPointer<IObjectItem> const& item = *it;
            if (!item)
                continue;
            if (item->isFocused()) {
                if (objects) {
                    if (features.editObjectByPress)
                        objects->startEdit();
                    objects->selectObject(item);
                }
                item->setSelect(true);
                return;
            }
            item->setSelect(false);
        }
        auto const layer = box->layerAtPoint(position);
        if (!layer || !objects)
            return;
        if (features.editObjectByPress)
            objects->startEdit();
        objects->selectLayer(layer);
    }

    // A click on a layer with nothing to play offers the menu that adds a source to it.
    void offerMenuOverEmptyLayer(box::IBox* box, QPointF const& position)
    {
        if (objectUnderPointer(box))
            return;
        auto const layer = box->layerAtPoint(position);
        player::Player* const player = layer ? layer->player() : nullptr;
        auto const playlist = player ? player->playlist() : QSharedPointer<player::PlayList>();
        // A layer without a player or playlist offers no menu; the playlist has to exist and be
        // empty.
        if (playlist && playlist->empty())
            emit owner->showContextMenu();
    }
};

MouseManager::MouseManager(ICore* core)
    : MouseManager(core, [] {
          // Read once, at construction, so a later change of the features does not reach this
          // manager. feature::manager() must already give a manager here.
          feature::FeatureManager const* const build = feature::manager();
          return ClickFeatures{build->selectObjectByPress(), build->editObjectByPress()};
      }())
{}

MouseManager::MouseManager(ICore* core, ClickFeatures features) : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->core = core;
    d->features = features;
}

MouseManager::~MouseManager()
{
    // The connected lambdas use Impl, which goes with d before the QObject base would cut the
    // connections made with owner as context. A mouse that outlives the manager could otherwise
    // signal into it.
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
    // Leaving the pressed spot ends the click for good: press at (0.5, 0.5), move to (0.6, 0.5)
    // and back, and the release selects nothing and opens no menu.
    if (d->clickCandidate && !(position == d->pressPosition))
        d->clickCandidate = false;
}

void MouseManager::pressLeftButton(QPointF const& position)
{
    if (!d->current.mouse)
        return;
    box::IBox* const pressed = d->offer([&](IMouse* mouse) { return mouse->pressLeftButton(position); });
    // Set before selectByClick, which would otherwise take the press for no click and could stop
    // editing.
    d->clickCandidate = true;
    d->pressPosition = position;
    if (d->features.selectObjectByPress && d->mode == Mode::Normal)
        d->selectByClick(pressed, position);
}

void MouseManager::releaseLeftButton(QPointF const& position)
{
    if (!d->current.mouse)
        return;
    // The mode is not asked: the release goes to whichever box holds the press.
    box::IBox* released = nullptr;
    // Mouse answers true only when one of its handlers held the press, so the current box is asked
    // when the global one held none.
    if (d->global.mouse && d->global.mouse->releaseLeftButton(position))
        released = d->global.box;
    else if (d->current.mouse->releaseLeftButton(position))
        released = d->current.box;
    if (released && d->clickCandidate) {
        // With selectObjectByPress on, selecting belongs to the press; the menu offer waits for
        // the release in both cases.
        if (!d->features.selectObjectByPress)
            d->selectByClick(released, position);
        d->offerMenuOverEmptyLayer(released, position);
    }
    d->clickCandidate = false;
}

void MouseManager::pressRightButton(QPointF const&)
{
    d->rightPressed = true;
}

void MouseManager::releaseRightButton(QPointF const& position)
{
    if (!d->rightPressed)
        return;
    d->rightPressed = false;
    box::IBox* const global = d->global.box;
    box::IBox* const current = d->current.box;
    if (!global || !current || !d->global.mouse || !d->current.mouse)
        return;
    // The objects have menus of their own.
    if (Impl::objectUnderPointer(global) || Impl::objectUnderPointer(current))
        return;
    auto layer = global->layerAtPoint(position);
    if (!layer)
        layer = current->layerAtPoint(position);
    if (!layer)
        return;
    // Selected before the signal, so that a slot opening the menu finds the layer under the
    // pointer already selected.
    if (ObjectController* const objects = d->controller())
        objects->selectLayer(layer);
    emit showContextMenu();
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
    // Stored before the signal, so that slots reading mouseMode() get the new mode.
    d->mode = mode;
    emit mouseModeChanged();
}

} // namespace core::video::mouse

#include "moc_mouse_manager.cpp"
