#include "ui/tools/presets/layer_button_strips.h"

#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "ui/common/types/dpi.h"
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

CommonLayerButtons::CommonLayerButtons(QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)), m_properties(new PropertiesButton(this)),
      m_lock(new LockButton(this)), m_visibility(new LayerVisibilityButton(this)), m_menu(new LayerMenuButton(this)),
      m_virtualBackground(new VirtualBackgroundButton(this))
{
    for (QWidget* const button :
         {static_cast<QWidget*>(m_properties), static_cast<QWidget*>(m_lock), static_cast<QWidget*>(m_visibility),
          static_cast<QWidget*>(m_menu), static_cast<QWidget*>(m_virtualBackground)})
        keepPlaceWhenHidden(button, true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(static_cast<int>(8_dpx));
    m_layout->addStretch(1);
    m_layout->addWidget(m_virtualBackground);
    m_layout->addWidget(m_properties);
    m_layout->addWidget(m_lock);
    m_layout->addWidget(m_visibility);
    m_layout->addWidget(m_menu);
    showRemoveButton();
    updateButtonStates();
    connect(m_properties, &PropertiesButton::clicked, this, &CommonLayerButtons::layerPropertiesRequired);
}

CommonLayerButtons::~CommonLayerButtons() = default;

void CommonLayerButtons::showRemoveButton()
{
    if (m_remove)
        return;
    m_remove = new RemoveButton(this);
    keepPlaceWhenHidden(m_remove, true);
    m_remove->setVisible(m_hovered);
    connect(m_remove, &RemoveButton::clicked, this, &CommonLayerButtons::deletionRequired);
    m_layout->insertWidget(m_layout->indexOf(m_menu), m_remove);
}

void CommonLayerButtons::hideRemoveButton()
{
    // Deleted, not hidden: its place closes up. Later, since its own click may be what led here.
    if (!m_remove)
        return;
    m_layout->removeWidget(m_remove);
    m_remove->hide();
    m_remove->deleteLater();
    m_remove = nullptr;
}

void CommonLayerButtons::setBox(core::video::box::IBox* box)
{
    if (box == m_box)
        return;
    m_lock->setBox(box);
    m_visibility->setBox(box);
    m_menu->setBox(box);
    m_virtualBackground->setBox(box);
    for (auto const& connection : m_boxConnections)
        disconnect(connection);
    m_boxConnections.clear();
    m_box = box;
    if (box) {
        m_boxConnections << connect(box, &core::video::box::IBox::layersChanged, this,
                                    &CommonLayerButtons::updateRemoveButton);
        m_boxConnections << connect(box, &core::video::box::IBox::pipModeChanged, this,
                                    &CommonLayerButtons::updateRemoveButton);
        // Left unconnected, a strip would read a destroyed box on its next layer change.
        m_boxConnections << connect(box, &QObject::destroyed, this, &CommonLayerButtons::onBoxDestroyed);
    }
    updateRemoveButton();
    updateButtonStates();
}

void CommonLayerButtons::updateRemoveButton()
{
    if (m_box && m_box->canRemoveLayers())
        showRemoveButton();
    else
        hideRemoveButton();
}

void CommonLayerButtons::onBoxDestroyed()
{
    if (!m_box || sender() != static_cast<QObject*>(m_box))
        return;
    m_box = nullptr;
    m_boxConnections.clear();
}

void CommonLayerButtons::setLayer(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    if (layer == m_layer)
        return;
    m_lock->setLayer(layer);
    m_visibility->setLayer(layer);
    m_menu->setLayer(layer);
    m_virtualBackground->setLayer(layer);
    m_layer = layer;
    updateButtonStates();
}

void CommonLayerButtons::setLayerHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_properties->setParentHovered(hovered);
    m_lock->setLayerHovered(hovered);
    m_visibility->setLayerHovered(hovered);
    m_menu->setLayerHovered(hovered);
    m_virtualBackground->setLayerHovered(hovered);
    if (m_remove)
        m_remove->setVisible(hovered);
    updateButtonStates();
}

bool CommonLayerButtons::anyButtonVisible() const
{
    return shown(m_properties, this) || shown(m_lock, this) || shown(m_visibility, this) || shown(m_menu, this) ||
           shown(m_virtualBackground, this) || shown(m_remove, this);
}

bool CommonLayerButtons::hasVisibleButtons() const
{
    return anyButtonVisible();
}

void CommonLayerButtons::updateButtonStates()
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

PlaylistLayerButtons::PlaylistLayerButtons(QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)), m_properties(new PropertiesButton(this)),
      m_lock(new LockButton(this)), m_visibility(new LayerVisibilityButton(this)), m_menu(new PlaylistMenuButton(this))
{
    keepPlaceWhenHidden(m_menu, true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(static_cast<int>(8_dpx));
    m_layout->addStretch(1);
    m_layout->addWidget(m_properties);
    m_layout->addWidget(m_lock);
    m_layout->addWidget(m_visibility);
    m_layout->addWidget(m_menu);
    updateButtonStates();
    connect(m_properties, &PropertiesButton::clicked, this, &PlaylistLayerButtons::layerPropertiesRequired);
}

PlaylistLayerButtons::~PlaylistLayerButtons() = default;

void PlaylistLayerButtons::showRemoveButton()
{
    if (m_remove)
        return;
    m_remove = new RemoveButton(this);
    keepPlaceWhenHidden(m_remove, true);
    m_remove->setParentHovered(m_hovered);
    connect(m_remove, &RemoveButton::clicked, this, &PlaylistLayerButtons::deletionRequired);
    m_layout->insertWidget(m_layout->indexOf(m_menu), m_remove);
}

void PlaylistLayerButtons::hideRemoveButton()
{
    if (!m_remove)
        return;
    m_layout->removeWidget(m_remove);
    m_remove->hide();
    m_remove->deleteLater();
    m_remove = nullptr;
}

void PlaylistLayerButtons::setBox(core::video::box::IBox* box)
{
    if (box == m_box)
        return;
    m_lock->setBox(box);
    m_visibility->setBox(box);
    m_menu->setBox(box);
    for (auto const& connection : m_boxConnections)
        disconnect(connection);
    m_boxConnections.clear();
    m_box = box;
    if (box) {
        m_boxConnections << connect(box, &core::video::box::IBox::layersChanged, this,
                                    &PlaylistLayerButtons::updateRemoveButton);
        m_boxConnections << connect(box, &core::video::box::IBox::pipModeChanged, this,
                                    &PlaylistLayerButtons::updateRemoveButton);
        m_boxConnections << connect(box, &QObject::destroyed, this, &PlaylistLayerButtons::onBoxDestroyed);
    }
    updateRemoveButton();
    updateButtonStates();
}

void PlaylistLayerButtons::updateRemoveButton()
{
    if (m_box && m_box->canRemoveLayers())
        showRemoveButton();
    else
        hideRemoveButton();
}

void PlaylistLayerButtons::onBoxDestroyed()
{
    if (!m_box || sender() != static_cast<QObject*>(m_box))
        return;
    m_box = nullptr;
    m_boxConnections.clear();
}

void PlaylistLayerButtons::setLayer(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    if (layer == m_layer)
        return;
    m_lock->setLayer(layer);
    m_visibility->setLayer(layer);
    m_menu->setLayer(layer);
    m_layer = layer;
    updateButtonStates();
}

void PlaylistLayerButtons::setLayerHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_properties->setParentHovered(hovered);
    m_lock->setLayerHovered(hovered);
    m_visibility->setLayerHovered(hovered);
    m_menu->setLayerHovered(hovered);
    if (m_remove)
        m_remove->setParentHovered(hovered);
    updateButtonStates();
}

bool PlaylistLayerButtons::anyButtonVisible() const
{
    return shown(m_properties, this) || shown(m_lock, this) || shown(m_visibility, this) || shown(m_menu, this) ||
           shown(m_remove, this);
}

bool PlaylistLayerButtons::hasVisibleButtons() const
{
    return anyButtonVisible();
}

void PlaylistLayerButtons::updateButtonStates()
{
    bool const visible = anyButtonVisible();
    if (visible != m_hasVisibleButtons) {
        m_hasVisibleButtons = visible;
        emit hasVisibleButtonsChanged();
    }
    keepPlaceWhenHidden(m_visibility, m_layer && m_layer->isLocked());
}

} // namespace ui::tools::presets
