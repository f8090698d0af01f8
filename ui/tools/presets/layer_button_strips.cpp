#include "ui/tools/presets/layer_button_strips.h"

#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/connections.h"
#include "ui/tools/presets/layer_buttons.h"

#include <QHBoxLayout>
#include <QSizePolicy>

namespace ui::tools::presets {

namespace {

void keepPlaceWhenHidden(QWidget* widget, bool keep)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(keep);
    widget->setSizePolicy(policy);
}

bool shown(QWidget const* button, QWidget const* strip)
{
    return button && button->isVisibleTo(strip);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

LayerButtonStripBase::LayerButtonStripBase(QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)), m_properties(new PropertiesButton(this)),
      m_lock(new LockButton(this)), m_visibility(new LayerVisibilityButton(this))
{
    connect(m_properties, &PropertiesButton::clicked, this, &LayerButtonStripBase::layerPropertiesRequired);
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
    if (m_remove)
        return;
    m_remove = new RemoveButton(this);
    keepPlaceWhenHidden(m_remove, true);
    m_remove->setParentHovered(m_hovered);
    connect(m_remove, &RemoveButton::clicked, this, &LayerButtonStripBase::deletionRequired);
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
    m_remove = nullptr;
}

void LayerButtonStripBase::setBox(core::video::box::IBox* box)
{
    if (box == m_box)
        return;
    m_lock->setBox(box);
    m_visibility->setBox(box);
    m_menu->setBox(box);
    if (m_virtualBackground)
        m_virtualBackground->setBox(box);
    ui::helpers::disconnectAll(m_boxConnections);
    m_box = box;
    if (box) {
        m_boxConnections << connect(box, &core::video::box::IBox::layersChanged, this,
                                    &LayerButtonStripBase::updateRemoveButton);
        m_boxConnections << connect(box, &core::video::box::IBox::pipModeChanged, this,
                                    &LayerButtonStripBase::updateRemoveButton);
        // Left unconnected, a strip would read a destroyed box on its next layer change.
        m_boxConnections << connect(box, &QObject::destroyed, this, &LayerButtonStripBase::onBoxDestroyed);
    }
    updateRemoveButton();
    updateButtonStates();
}

void LayerButtonStripBase::updateRemoveButton()
{
    if (m_box && m_box->canRemoveLayers())
        showRemoveButton();
    else
        hideRemoveButton();
}

void LayerButtonStripBase::onBoxDestroyed()
{
    if (!m_box || sender() != static_cast<QObject*>(m_box))
        return;
    m_box = nullptr;
    m_boxConnections.clear();
}

void LayerButtonStripBase::setLayer(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    if (layer == m_layer)
        return;
    m_lock->setLayer(layer);
    m_visibility->setLayer(layer);
    m_menu->setLayer(layer);
    if (m_virtualBackground)
        m_virtualBackground->setLayer(layer);
    m_layer = layer;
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
    if (visible != m_hasVisibleButtons) {
        m_hasVisibleButtons = visible;
        emit hasVisibleButtonsChanged();
    }
    // While the layer is locked its lock shows; the eye beside it keeps its place so the lock stays put.
    keepPlaceWhenHidden(m_visibility, m_layer && m_layer->isLocked());
}

// ---------------------------------------------------------------------------------------------------------------

CommonLayerButtons::CommonLayerButtons(QWidget* parent) : LayerButtonStripBase(parent)
{
    // One after the other, the menu first: the children keep the order they had.
    auto* const menu = new LayerMenuButton(this);
    auto* const virtualBackground = new VirtualBackgroundButton(this);
    addButtons(menu, virtualBackground, true);
    showRemoveButton();
    updateButtonStates();
}

CommonLayerButtons::~CommonLayerButtons() = default;

LayerMenuButton* CommonLayerButtons::menuButton() const
{
    return static_cast<LayerMenuButton*>(menu());
}

// ---------------------------------------------------------------------------------------------------------------

PlaylistLayerButtons::PlaylistLayerButtons(QWidget* parent) : LayerButtonStripBase(parent)
{
    addButtons(new PlaylistMenuButton(this), nullptr, false);
    updateButtonStates();
}

PlaylistLayerButtons::~PlaylistLayerButtons() = default;

PlaylistMenuButton* PlaylistLayerButtons::menuButton() const
{
    return static_cast<PlaylistMenuButton*>(menu());
}

} // namespace ui::tools::presets

#include "moc_layer_button_strips.cpp"
