/*
 * Turns the layer, effects and drawing shortcuts into calls on the engine's facades. The
 * constructor makes one Shortcut per command and connects it to a slot; the slot finds its target
 * only when it runs, from the selection, the target scene or its active layer. The slots keep no
 * copy of that state between presses, so a command acts on what is in force when it runs. With a
 * null facade pointer the commands do nothing.
 */
#include "ui/shortcuts/controllers/video/boxes.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "ui/shortcuts/shortcut.h"

#include <optional>

namespace ui::shortcuts::controllers::video {

using ::core::facade::SelectedKind;

Boxes::Boxes(::core::facade::Facades* core, AppShortcutManager* shortcuts) : m_core(core)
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
        // The connection refers to this very element, so m_shortcuts has to be a container that
        // does not move its elements as it grows.
        ui::shortcuts::Shortcut& shortcut = m_shortcuts.emplace_back(shortcuts, binding.shortcut, 0);
        // Queued: the engine call runs once the key event has been handled in full.
        connect(&shortcut, &ui::shortcuts::Shortcut::triggered, this, binding.slot, Qt::QueuedConnection);
    }
}

Boxes::~Boxes() = default;

int Boxes::targetScene() const
{
    return m_core ? m_core->objects().targetScene() : -1;
}

// The selected layer comes first, and 0 means that none is selected. With layer 7 selected and
// layer 3 active the result is 7; with no selection it is 3.
int Boxes::targetLayer() const
{
    if (!m_core)
        return 0;
    if (int const selected = m_core->layers().selectedLayer())
        return selected;
    return m_core->layers().activeLayer(targetScene());
}

void Boxes::addNewLayer()
{
    if (m_core)
        m_core->layers().addLayer(targetScene());
}

void Boxes::clearLayer()
{
    if (m_core)
        m_core->layers().clearPlaylist(targetLayer());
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

// Moves the target scene's active layer; the selection that targetLayer prefers is not consulted.
// The order list runs from back to front: in {4, 7, 9} with 4 active, forward gives {7, 4, 9} and
// toFront {7, 9, 4}; with 9 active, backward gives {4, 9, 7} and toBack {9, 4, 7}.
void Boxes::moveActiveLayer(Move move)
{
    if (!m_core)
        return;
    ::core::facade::Layers& layers = m_core->layers();
    int const scene = targetScene();
    int const active = layers.activeLayer(scene);
    if (active == 0)
        return;
    // A local copy is rearranged, and the scene learns of it only through setOrder at the end; the
    // early returns therefore leave the scene as it was.
    QList<int> order = layers.order(scene);
    int const index = order.indexOf(active);
    // An active layer that is not in the list gives -1, which neither swapItemsAt nor move
    // accepts.
    if (index < 0)
        return;
    int const last = order.size() - 1;
    switch (move) {
    case Move::forward:
        // The front layer has no neighbour at index + 1, so swapping would run past the end of the
        // list.
        if (index == last)
            return;
        order.swapItemsAt(index, index + 1);
        break;
    case Move::toFront:
        // No check for the end is needed here: moving an item onto its own index leaves the list
        // unchanged.
        order.move(index, last);
        break;
    case Move::backward:
        // The same limit at the back, where index - 1 would be negative.
        if (index == 0)
            return;
        order.swapItemsAt(index, index - 1);
        break;
    case Move::toBack:
        order.move(index, 0);
        break;
    }
    layers.setOrder(scene, order);
}

void Boxes::fitLayerToScreen()
{
    if (m_core)
        m_core->layers().fitToScreen(targetLayer());
}

void Boxes::lockUnlockLayer()
{
    if (!m_core)
        return;
    int const layer = targetLayer();
    // The lock state is read afresh for each press and then inverted. If no info comes back for
    // the layer, there is nothing to invert and no call is made.
    if (std::optional<::core::facade::LayerInfo> const info = m_core->layers().layer(layer))
        m_core->layers().setLocked(layer, !info->locked);
}

void Boxes::showHideEffects()
{
    if (!m_core)
        return;
    ::core::facade::Objects& objects = m_core->objects();
    ::core::facade::Selection const selection = objects.selection();
    // A selected effects object is used directly; otherwise the first one in the target scene
    // stands in, and 0 means there is none.
    int const stack = selection.kind == SelectedKind::Effects
                          ? selection.objectId
                          : objects.firstObject(targetScene(), SelectedKind::Effects);
    // The effects are switched as a group, not inverted one by one: with one of three on, the
    // first press turns all three off and the next turns all three on.
    if (stack != 0)
        objects.setAllEffectsEnabled(stack, !objects.anyEffectEnabled(stack));
}

void Boxes::showHideDrawOverlay()
{
    // A result of 0, for no drawing or no facades, ends the command here, which is why m_core can
    // be used below without a check of its own.
    if (int const drawing = activeDrawObject(m_core))
        m_core->objects().setObjectVisible(drawing, !m_core->objects().isObjectVisible(drawing));
}

int activeDrawObject(::core::facade::Facades* core)
{
    if (!core)
        return 0;
    ::core::facade::Objects& objects = core->objects();
    ::core::facade::Selection const selection = objects.selection();
    // A selected drawing wins over the first one in the target scene; a selection of another kind
    // is ignored.
    if (selection.kind == SelectedKind::Drawing)
        return selection.objectId;
    return objects.firstObject(objects.targetScene(), SelectedKind::Drawing);
}

} // namespace ui::shortcuts::controllers::video

#include "moc_boxes.cpp"
