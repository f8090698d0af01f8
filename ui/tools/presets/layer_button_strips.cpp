/*
 * Lays out the buttons of a layer's row and keeps them in step with the row's scene, layer and
 * hover state. The base class makes the shared buttons; a derived constructor then supplies the
 * menu, and if wanted the virtual background button, through addButtons. That call must come
 * before setScene, setLayer or setLayerHovered, which use the menu unchecked. Each setter passes
 * its value on to the buttons, stores it and then works out afresh whether anything in the strip
 * shows, announcing a change of that answer by signal.
 */
#include "ui/tools/presets/layer_button_strips.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/common/types/dpi.h"
#include "ui/tools/presets/layer_buttons.h"

#include <QHBoxLayout>
#include <QSizePolicy>

namespace ui::tools::presets {

namespace {

// A layout normally closes the gap of a hidden widget; with this policy set, the neighbours stay
// where they are.
void keepPlaceWhenHidden(QWidget* widget, bool keep)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(keep);
    widget->setSizePolicy(policy);
}

bool shown(QWidget const* button, QWidget const* strip)
{
    // Asks whether the button would show if the strip did, so the answer does not depend on the
    // strip itself being on screen. A null button, such as a remove button not made, counts as not
    // shown.
    return button && button->isVisibleTo(strip);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

LayerButtonStripBase::LayerButtonStripBase(core::facade::Facades* core, QWidget* parent)
    : QWidget(parent), m_core(core), m_layout(new QHBoxLayout(this)), m_properties(new PropertiesButton(this)),
      m_lock(new LockButton(core, this)), m_visibility(new LayerVisibilityButton(core, this))
{
    connect(m_properties, &PropertiesButton::clicked, this, &LayerButtonStripBase::layerPropertiesRequired);
    if (core) {
        core::facade::Layers* const layers = &core->layers();
        // Reports for other scenes are passed over, and so is any report while the strip has no
        // scene, which a negative ID stands for.
        auto const ofScene = [this](int sceneId) {
            if (sceneId == m_sceneId && m_sceneId >= 0)
                updateRemoveButton();
        };
        connect(layers, &core::facade::Layers::layersChanged, this, ofScene);
        // The type is dropped: the new mode matters just as a moment to ask again whether the
        // scene can lose a layer.
        connect(layers, &core::facade::Layers::pipModeChanged, this,
                [ofScene](int sceneId, core::video::pip::Type) { ofScene(sceneId); });
    }
}

LayerButtonStripBase::~LayerButtonStripBase() = default;

void LayerButtonStripBase::addButtons(LayerMenuButtonBase* menu, VirtualBackgroundButton* virtualBackground,
                                      bool keepEveryPlace)
{
    m_menu = menu;
    m_virtualBackground = virtualBackground;
    if (keepEveryPlace) {
        for (QWidget* const button :
             {static_cast<QWidget*>(m_properties), static_cast<QWidget*>(m_lock), static_cast<QWidget*>(m_visibility)})
            keepPlaceWhenHidden(button, true);
    }
    keepPlaceWhenHidden(m_menu, true);
    if (m_virtualBackground && keepEveryPlace)
        keepPlaceWhenHidden(m_virtualBackground, true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(static_cast<int>(8_dpx));
    // The stretch comes first and takes the spare width, which pushes the buttons to the right
    // end.
    m_layout->addStretch(1);
    if (m_virtualBackground)
        m_layout->addWidget(m_virtualBackground);
    m_layout->addWidget(m_properties);
    m_layout->addWidget(m_lock);
    m_layout->addWidget(m_visibility);
    m_layout->addWidget(m_menu);
}

void LayerButtonStripBase::showRemoveButton()
{
    // Called again on each layer change of the scene, so an existing button is kept.
    if (m_remove)
        return;
    m_remove = new RemoveButton(this);
    keepPlaceWhenHidden(m_remove, true);
    // A button made while the pointer is already over the row has to be told: setLayerHovered
    // returns early when the state does not change.
    m_remove->setParentHovered(m_hovered);
    connect(m_remove, &RemoveButton::clicked, this, &LayerButtonStripBase::deletionRequired);
    // Placed directly before the menu, which therefore stays at the right end whether or not the
    // button exists.
    m_layout->insertWidget(m_layout->indexOf(m_menu), m_remove);
}

void LayerButtonStripBase::hideRemoveButton()
{
    // Deleted, not hidden: its place closes up. Later, since its own click may be what led here.
    if (!m_remove)
        return;
    m_layout->removeWidget(m_remove);
    m_remove->hide();
    m_remove->deleteLater();
    // Cleared at once although the deletion is deferred, so that the next showRemoveButton makes a
    // new button and the visibility check skips the old one.
    m_remove = nullptr;
}

void LayerButtonStripBase::setScene(int sceneId)
{
    if (sceneId == m_sceneId)
        return;
    m_lock->setScene(sceneId);
    m_visibility->setScene(sceneId);
    m_menu->setScene(sceneId);
    // Stored before updateRemoveButton, which asks the facade about the stored scene.
    m_sceneId = sceneId;
    updateRemoveButton();
    updateButtonStates();
}

void LayerButtonStripBase::updateRemoveButton()
{
    // A scene gone can lose nothing, nor can a strip without an engine.
    if (m_core && m_core->layers().canRemoveLayers(m_sceneId))
        showRemoveButton();
    else
        hideRemoveButton();
}

void LayerButtonStripBase::setLayer(int layerId)
{
    if (layerId == m_layerId)
        return;
    m_lock->setLayer(layerId);
    m_visibility->setLayer(layerId);
    m_menu->setLayer(layerId);
    if (m_virtualBackground)
        m_virtualBackground->setLayer(layerId);
    // Stored before updateButtonStates, which looks the layer up by it to see whether it is
    // locked.
    m_layerId = layerId;
    updateButtonStates();
}

void LayerButtonStripBase::setLayerHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_properties->setParentHovered(hovered);
    m_lock->setLayerHovered(hovered);
    m_visibility->setLayerHovered(hovered);
    m_menu->setLayerHovered(hovered);
    if (m_virtualBackground)
        m_virtualBackground->setLayerHovered(hovered);
    if (m_remove)
        m_remove->setParentHovered(hovered);
    // Comes last, because the buttons may show or hide themselves on hover and the check has to
    // see the outcome.
    updateButtonStates();
}

bool LayerButtonStripBase::anyButtonVisible() const
{
    return shown(m_properties, this) || shown(m_lock, this) || shown(m_visibility, this) || shown(m_menu, this) ||
           shown(m_virtualBackground, this) || shown(m_remove, this);
}

bool LayerButtonStripBase::hasVisibleButtons() const
{
    return anyButtonVisible();
}

void LayerButtonStripBase::updateButtonStates()
{
    bool const visible = anyButtonVisible();
    // The member holds the answer last announced, so the signal is sent on a change and not on
    // each update. It is stored before the signal goes out, so a slot that leads back here does
    // not send it twice.
    if (visible != m_hasVisibleButtons) {
        m_hasVisibleButtons = visible;
        emit hasVisibleButtonsChanged();
    }
    // While the layer is locked its lock shows; the eye beside it keeps its place so the lock stays put.
    std::optional<core::facade::LayerInfo> const layer =
        m_core && m_layerId ? m_core->layers().layer(m_layerId) : std::nullopt;
    keepPlaceWhenHidden(m_visibility, layer && layer->locked);
}

// ---------------------------------------------------------------------------------------------------------------

CommonLayerButtons::CommonLayerButtons(core::facade::Facades* core, Services const& services, QWidget* parent)
    : LayerButtonStripBase(core, parent)
{
    // One after the other, the menu first: the children keep the order they had.
    auto* const menu = new LayerMenuButton(core, services, this);
    auto* const virtualBackground = new VirtualBackgroundButton(core, this);
    addButtons(menu, virtualBackground, true);
    // Shown from the start, before any scene is known; the first setScene with a new ID then keeps
    // or removes it by what the facade says.
    showRemoveButton();
    updateButtonStates();
}

CommonLayerButtons::~CommonLayerButtons() = default;

LayerMenuButton* CommonLayerButtons::menuButton() const
{
    // The cast holds because the constructor hands addButtons a menu of exactly this type; the two
    // must change together.
    return static_cast<LayerMenuButton*>(menu());
}

// ---------------------------------------------------------------------------------------------------------------

PlaylistLayerButtons::PlaylistLayerButtons(core::facade::Facades* core, Services const& services, QWidget* parent)
    : LayerButtonStripBase(core, parent)
{
    // Without a virtual background button the base keeps a null pointer, which it checks at each
    // use. The false lets the row close up around hidden buttons, apart from the menu and the
    // remove button, whose places are kept.
    addButtons(new PlaylistMenuButton(core, services, this), nullptr, false);
    updateButtonStates();
}

PlaylistLayerButtons::~PlaylistLayerButtons() = default;

PlaylistMenuButton* PlaylistLayerButtons::menuButton() const
{
    // Relies on the constructor above having passed a PlaylistMenuButton as the menu.
    return static_cast<PlaylistMenuButton*>(menu());
}

} // namespace ui::tools::presets

#include "moc_layer_button_strips.cpp"
