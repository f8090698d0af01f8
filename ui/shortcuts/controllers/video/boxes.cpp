#include "ui/shortcuts/controllers/video/boxes.h"

#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/box_selection.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "ui/shortcuts/shortcut.h"

#include <QRectF>

namespace ui::shortcuts::controllers::video {

namespace {

using ::core::video::IObjectItem;
using LayerPtr = QSharedPointer<::core::video::layer::ILayer>;

::core::video::box::IBox* targetBoxOf(::core::video::box::ICollection* collection)
{
    if (!collection)
        return nullptr;
    if (::core::video::ObjectController* const controller = collection->objectController())
        if (::core::video::box::IBox* const box = controller->selectedBox())
            return box;
    if (::core::video::BoxSelection* const selection = collection->overlayBoxSelection())
        return collection->boxByID(selection->selectedBoxId());
    return nullptr;
}

QSharedPointer<IObjectItem> selectedObjectOf(::core::video::box::ICollection* collection)
{
    ::core::video::ObjectController* const controller = collection ? collection->objectController() : nullptr;
    return controller ? controller->selectedObject() : nullptr;
}

} // namespace

Boxes::Boxes(::core::video::box::ICollection* collection) : m_collection(collection)
{
    struct Binding
    {
        AppShortcut shortcut;
        void (Boxes::*slot)();
    };
    for (Binding const& binding : {
             Binding{add_new_layer, &Boxes::addNewLayer},
             Binding{clear_layer, &Boxes::clearLayer},
             Binding{bring_layer_forward, &Boxes::bringLayerForward},
             Binding{bring_layer_to_front, &Boxes::bringLayerToFront},
             Binding{send_layer_backward, &Boxes::sendLayerBackward},
             Binding{send_layer_to_back, &Boxes::sendLayerToBack},
             Binding{fit_layer_to_screen, &Boxes::fitLayerToScreen},
             Binding{lock_unlock_layer, &Boxes::lockUnlockLayer},
             Binding{show_hide_all_effects, &Boxes::showHideEffects},
             Binding{show_hide_draw_overlay, &Boxes::showHideDrawOverlay},
         }) {
        ui::shortcuts::Shortcut& shortcut = m_shortcuts.emplace_back(binding.shortcut, 0);
        // Queued: the engine call runs once the key event has been handled in full.
        connect(&shortcut, &ui::shortcuts::Shortcut::triggered, this, binding.slot, Qt::QueuedConnection);
    }
}

Boxes::~Boxes() = default;

::core::video::box::IBox* Boxes::targetBox() const
{
    return targetBoxOf(m_collection);
}

LayerPtr Boxes::targetLayer() const
{
    if (::core::video::ObjectController* const controller = m_collection ? m_collection->objectController() : nullptr)
        if (LayerPtr const selected = controller->selectedLayer())
            return selected;
    ::core::video::box::IBox* const box = targetBox();
    return box ? box->activeLayer() : nullptr;
}

void Boxes::addNewLayer()
{
    if (::core::video::box::IBox* const box = targetBox())
        box->createLayer();
}

void Boxes::clearLayer()
{
    LayerPtr const layer = targetLayer();
    ::core::video::player::Player* const player = layer ? layer->player() : nullptr;
    QSharedPointer<::core::video::player::PlayList> const playlist = player ? player->playlist() : nullptr;
    if (playlist)
        playlist->clear();
}

void Boxes::bringLayerForward()
{
    moveActiveLayer(Move::forward);
}

void Boxes::bringLayerToFront()
{
    moveActiveLayer(Move::toFront);
}

void Boxes::sendLayerBackward()
{
    moveActiveLayer(Move::backward);
}

void Boxes::sendLayerToBack()
{
    moveActiveLayer(Move::toBack);
}

void Boxes::moveActiveLayer(Move move)
{
    ::core::video::box::IBox* const box = targetBox();
    LayerPtr const active = box ? box->activeLayer() : nullptr;
    if (!active)
        return;
    QList<LayerPtr> order = box->layers();
    int const index = order.indexOf(active);
    if (index < 0)
        return;
    int const last = order.size() - 1;
    switch (move) {
    case Move::forward:
        if (index == last)
            return;
        order.swapItemsAt(index, index + 1);
        break;
    case Move::toFront:
        order.move(index, last);
        break;
    case Move::backward:
        if (index == 0)
            return;
        order.swapItemsAt(index, index - 1);
        break;
    case Move::toBack:
        order.move(index, 0);
        break;
    }
    box->setLayersOrder(order);
}

void Boxes::fitLayerToScreen()
{
    if (LayerPtr const layer = targetLayer())
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
}

void Boxes::lockUnlockLayer()
{
    if (LayerPtr const layer = targetLayer())
        layer->setLock(!layer->isLocked());
}

void Boxes::showHideEffects()
{
    QSharedPointer<::core::video::effects::Stack> stack;
    if (auto const selected = selectedObjectOf(m_collection).dynamicCast<::core::video::EffectsObjectItem>()) {
        stack = selected->effectsStack();
    } else if (::core::video::box::IBox* const box = targetBox()) {
        for (auto const& object : box->objects()) {
            if (auto const effects = object.dynamicCast<::core::video::EffectsObjectItem>()) {
                stack = effects->effectsStack();
                break;
            }
        }
    }
    if (!stack)
        return;
    bool anyEnabled = false;
    for (int i = 0; i < stack->count() && !anyEnabled; ++i)
        anyEnabled = stack->isEnabled(i);
    stack->setEnabledAll(!anyEnabled);
}

void Boxes::showHideDrawOverlay()
{
    if (QSharedPointer<IObjectItem> const drawing = getActiveDrawObjectItem(m_collection))
        drawing->setVisible(!drawing->isVisible());
}

QSharedPointer<IObjectItem> getActiveDrawObjectItem(::core::video::box::ICollection* collection)
{
    QSharedPointer<IObjectItem> const selected = selectedObjectOf(collection);
    if (selected && selected->type() == IObjectItem::Type::Draw)
        return selected;
    ::core::video::box::IBox* const box = targetBoxOf(collection);
    if (!box)
        return nullptr;
    for (auto const& object : box->objects())
        if (object && object->type() == IObjectItem::Type::Draw)
            return object;
    return nullptr;
}

} // namespace ui::shortcuts::controllers::video

#include "moc_boxes.cpp"
