#include "ui/tools/presets/layer_buttons.h"

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "libcore/metrics/action.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/layer/i_tool_selection.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "ui/application.h"
#include "ui/common/source_menu/opener_ids.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "ui/helpers/connections.h"
#include "ui/helpers/crop.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/video/playlist/load_save_playlist_dialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>

namespace ui::tools::presets {

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

QString const lockIcon = QStringLiteral("tools/presets/lock_unlock");
QString const lockDisabledIcon = QStringLiteral("tools/presets/lock_unlock_disable");
QString const eyeIcon = QStringLiteral("tools/presets/eye");
QString const moreIcon = QStringLiteral("tools/presets/more");
QString const moreDisabledIcon = QStringLiteral("tools/presets/more_disable");
QString const virtualBackgroundIcon = QStringLiteral("tools/presets/virtual_bg");
QString const propertiesIcon = QStringLiteral("common_settings");
QString const removeIcon = QStringLiteral("common_delete_hover");

QString translate(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

core::video::ICore* videoCore()
{
    Application const* const application = app();
    core::facade::Facades* const root = application ? application->core() : nullptr;
    return root ? root->videoCore() : nullptr;
}

QHBoxLayout* bareLayout(QWidget* owner)
{
    auto* const layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The actions of the source menu's signals that both menu buttons share. They work on the layer the menu was
// opened for, held here, since the row and its button may go while the menu is still open.
void connectCommonActions(ui::common::SourceMenu& menu, LayerPtr const& layer)
{
    using ui::common::SourceMenu;
    QObject::connect(&menu, &SourceMenu::itemTriggeredCreateSources, &menu,
                     [layer](QVariant const&, QList<core::facade::SourceChoice> const& items) {
                         ui::common::placeSourcesOn(layer, items);
                     });
    QObject::connect(&menu, &SourceMenu::itemTriggeredClear, &menu,
                     [layer](QVariant const&) { layer->player()->playlist()->clear(); });
    QObject::connect(&menu, &SourceMenu::itemTriggeredCreatePlaylist, &menu,
                     [layer](QVariant const&) { layer->setAsPlaylist(true); });
    QObject::connect(&menu, &SourceMenu::itemTriggeredOpenPlaylist, &menu, [layer](QVariant const&) {
        ui::video::playlist::LoadSavePlaylistDialog().execLoad(layer->player()->playlist());
    });
    QObject::connect(&menu, &SourceMenu::itemTriggeredSavePlaylist, &menu, [layer](QVariant const&) {
        ui::video::playlist::LoadSavePlaylistDialog().execSave(layer->player()->playlist());
    });
    QObject::connect(&menu, &SourceMenu::itemTriggeredPlaylistProperties, &menu, [layer](QVariant const&) {
        ui::dialogs::PlaylistSettingsDialog dialog(layer);
        dialog.showDialog(-1);
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

LayerBoundButton::LayerBoundButton(QString const& iconName, QWidget* parent)
    : QWidget(parent), m_button(new ui::controls::IconedButton(iconName, this)), m_iconName(iconName)
{
    bareLayout(this)->addWidget(m_button);
    // The toggles run after the click's own handling has returned: the engine's answer may rebuild the row.
    connect(
        m_button, &ui::controls::BaseButton::clicked, this, [this] { onClicked(); }, Qt::QueuedConnection);
}

LayerBoundButton::~LayerBoundButton() = default;

void LayerBoundButton::setBox(core::video::box::IBox* box)
{
    if (box == m_box)
        return;
    ui::helpers::disconnectAll(m_boxConnections);
    m_box = box;
    if (box) {
        m_boxConnections << connect(
            box, &core::video::box::IBox::pipModeChanged, this, [this] { updateButtonStates(); }, Qt::QueuedConnection);
        m_boxConnections << connect(box, &QObject::destroyed, this, [this](QObject* gone) { onBoxDestroyed(gone); });
    }
    updateButtonStates();
}

void LayerBoundButton::setLayer(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    if (layer == m_layer)
        return;
    ui::helpers::disconnectAll(m_layerConnections);
    m_layer = layer;
    if (layer)
        connectLayer(layer.data());
    if (updatesOnNewLayer())
        updateButtonStates();
}

void LayerBoundButton::setLayerHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    updateButtonStates();
}

void LayerBoundButton::showIcon(QString const& iconName, int stateId)
{
    if (iconName != m_iconName) {
        m_iconName = iconName;
        m_button->setIconPath(iconName);
    }
    m_button->activateState(stateId);
}

void LayerBoundButton::keepLayerConnection(QMetaObject::Connection const& connection)
{
    m_layerConnections << connection;
}

void LayerBoundButton::onBoxDestroyed(QObject* box)
{
    // The box is gone: only its address is compared, nothing of it is read.
    if (static_cast<QObject*>(m_box) != box)
        return;
    m_box = nullptr;
    m_boxConnections.clear();
}

// ---------------------------------------------------------------------------------------------------------------

TranslatedLayerButton::~TranslatedLayerButton() = default;

void TranslatedLayerButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUI();
    LayerBoundButton::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------------------------

LockButton::LockButton(QWidget* parent) : TranslatedLayerButton(lockDisabledIcon, parent)
{
    updateButtonStates();
}

LockButton::~LockButton() = default;

void LockButton::updateButtonStates()
{
    auto const& layer = this->layer();
    bool const locked = layer && layer->isLocked();
    showIcon(!layer || layer->isHidden() ? lockDisabledIcon : lockIcon, locked ? 1 : 0);
    core::video::box::IBox* const box = this->box();
    bool const freeLayout =
        box && (box->pipMode() == core::video::pip::FreePip || box->pipMode() == core::video::pip::Global);
    setVisible((locked || isLayerHovered()) && freeLayout);
    retranslateUI();
}

void LockButton::retranslateUI()
{
    if (auto const& layer = this->layer())
        iconButton()->setToolTip(layer->isLocked() ? translate("SourceMenu", "Unlock layer")
                                                   : translate("SourceMenu", "Lock layer position and size"));
}

void LockButton::connectLayer(core::video::layer::ILayer* layer)
{
    keepLayerConnection(connect(
        layer, &core::video::layer::ILayer::lockChanged, this, [this] { updateButtonStates(); }, Qt::QueuedConnection));
    // The lock greys out with the layer hidden, as the row's other buttons do.
    keepLayerConnection(connect(
        layer, &core::video::layer::ILayer::hiddenChanged, this, [this] { updateButtonStates(); },
        Qt::QueuedConnection));
}

void LockButton::onClicked()
{
    if (auto const layer = this->layer())
        layer->setLock(!layer->isLocked());
}

// ---------------------------------------------------------------------------------------------------------------

LayerVisibilityButton::LayerVisibilityButton(QWidget* parent) : TranslatedLayerButton(eyeIcon, parent)
{
    updateButtonStates();
}

LayerVisibilityButton::~LayerVisibilityButton() = default;

void LayerVisibilityButton::updateButtonStates()
{
    auto const& layer = this->layer();
    bool const hidden = layer && layer->isHidden();
    showIcon(eyeIcon, hidden ? 1 : 0);
    setVisible(hidden || isLayerHovered());
    retranslateUI();
}

void LayerVisibilityButton::retranslateUI()
{
    auto const& layer = this->layer();
    iconButton()->setToolTip(layer && layer->isHidden() ? translate("Mix", "Show layer")
                                                        : translate("Mix", "Hide layer"));
}

void LayerVisibilityButton::connectLayer(core::video::layer::ILayer* layer)
{
    keepLayerConnection(connect(
        layer, &core::video::layer::ILayer::hiddenChanged, this, [this] { updateButtonStates(); },
        Qt::QueuedConnection));
}

void LayerVisibilityButton::onClicked()
{
    if (auto const layer = this->layer())
        layer->setHidden(!layer->isHidden());
}

// ---------------------------------------------------------------------------------------------------------------

LayerMenuButtonBase::LayerMenuButtonBase(QWidget* parent) : LayerBoundButton(moreDisabledIcon, parent) {}

LayerMenuButtonBase::~LayerMenuButtonBase() = default;

void LayerMenuButtonBase::updateButtonStates()
{
    auto const& layer = this->layer();
    showIcon(!layer || layer->isHidden() ? moreDisabledIcon : moreIcon, 0);
    setVisible(isLayerHovered());
}

void LayerMenuButtonBase::connectLayer(core::video::layer::ILayer* layer)
{
    keepLayerConnection(connect(
        layer, &core::video::layer::ILayer::hiddenChanged, this, [this] { updateButtonStates(); },
        Qt::QueuedConnection));
}

void LayerMenuButtonBase::onClicked()
{
    onMoreClicked();
}

QPoint LayerMenuButtonBase::menuPoint() const
{
    return iconButton()->mapToGlobal(QPoint(iconButton()->width(), iconButton()->height()));
}

LayerMenuButton::LayerMenuButton(QWidget* parent) : LayerMenuButtonBase(parent)
{
    updateButtonStates();
}

LayerMenuButton::~LayerMenuButton() = default;

void LayerMenuButton::onMoreClicked()
{
    LayerPtr const layer = this->layer();
    if (!layer)
        return;
    ui::common::SourceMenu menu(true, true, true, ui::common::menuInfoOf(box(), layer), QVariant(), nullptr);
    connectCommonActions(menu, layer);
    QObject::connect(&menu, &ui::common::SourceMenu::itemTriggeredProperties, &menu, [layer](QVariant const&) {
        ui::Application* const application = ui::app();
        ui::crop::showCropDialog(application ? application->core() : nullptr, ui::common::layerIdOf(layer));
    });
    // Nothing of this button is touched once the menu has run: a choice may have taken the row away.
    menu.exec(menuPoint());
}

PlaylistMenuButton::PlaylistMenuButton(QWidget* parent) : LayerMenuButtonBase(parent)
{
    updateButtonStates();
}

PlaylistMenuButton::~PlaylistMenuButton() = default;

void PlaylistMenuButton::onMoreClicked()
{
    LayerPtr const layer = this->layer();
    if (!layer)
        return;
    core::metrics::Action(QStringLiteral("CreateSourceMenuInVideoBox"), core::metrics::ActionTrackingType::Invoke,
                          QStringLiteral("common"));
    ui::common::SourceMenu menu(true, false, false, ui::common::menuInfoOf(box(), layer), QVariant::fromValue(layer),
                                nullptr);
    connectCommonActions(menu, layer);
    menu.exec(menuPoint());
}

// ---------------------------------------------------------------------------------------------------------------

class VirtualBackgroundButton::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(VirtualBackgroundButton* owner)
        : owner(owner), button(new ui::controls::IconedButton(virtualBackgroundIcon, owner))
    {
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(button);
        connect(button, &ui::controls::BaseButton::clicked, this, &Impl::onButtonClicked);
        retranslateUI();
        apply();
    }

    void retranslateUI() override { button->setToolTip(translate("VirtualBackground", "Virtual Background")); }

    void setLayer(LayerPtr const& newLayer)
    {
        if (newLayer == layer)
            return;
        ui::helpers::disconnectAll(connections);
        layer = newLayer;
        if (layer && layer->virtualBackground())
            connections << connect(layer->virtualBackground(),
                                   &core::video::virtual_background::IVirtualBackground::enabledChanged, this,
                                   &Impl::onEnabledChanged, Qt::QueuedConnection);
        apply();
    }

    void setHovered(bool value)
    {
        if (value == hovered)
            return;
        hovered = value;
        apply();
    }

    void onEnabledChanged() { apply(); }

    void apply()
    {
        bool const enabled = layer && layer->virtualBackground() && layer->virtualBackground()->isEnabled();
        owner->setVisible(enabled || hovered);
        button->activateState(enabled ? 1 : 0);
    }

    // The properties area opens the background panel for whichever layer is selected.
    void onButtonClicked()
    {
        if (core::video::ICore* const core = videoCore())
            if (auto* const selection = core->layerToolSelection())
                selection->selectTool(core::video::layer::IToolSelection::BackgroundTool);
    }

    VirtualBackgroundButton* const owner;
    LayerPtr layer;
    bool hovered = false;
    ui::controls::IconedButton* const button;
    QList<QMetaObject::Connection> connections;
};

VirtualBackgroundButton::VirtualBackgroundButton(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

VirtualBackgroundButton::~VirtualBackgroundButton() = default;

void VirtualBackgroundButton::setLayer(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    d->setLayer(layer);
}

void VirtualBackgroundButton::setLayerHovered(bool hovered)
{
    d->setHovered(hovered);
}

ui::controls::IconedButton* VirtualBackgroundButton::iconButton() const
{
    return d->button;
}

// ---------------------------------------------------------------------------------------------------------------

RowHoverButton::RowHoverButton(QString const& iconName, QWidget* parent) : IconedButton(iconName, parent)
{
    hide();
}

RowHoverButton::~RowHoverButton() = default;

void RowHoverButton::setParentHovered(bool hovered)
{
    setVisible(hovered);
}

void RowHoverButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUI();
    IconedButton::changeEvent(event);
}

PropertiesButton::PropertiesButton(QWidget* parent) : RowHoverButton(propertiesIcon, parent)
{
    retranslateUI();
}

PropertiesButton::~PropertiesButton() = default;

void PropertiesButton::retranslateUI()
{
    setToolTip(translate("VideoWindow", "Properties"));
}

RemoveButton::RemoveButton(QWidget* parent) : RowHoverButton(removeIcon, parent)
{
    retranslateUI();
}

RemoveButton::~RemoveButton() = default;

void RemoveButton::retranslateUI()
{
    setToolTip(translate("SourceMenu", "Remove layer"));
}

} // namespace ui::tools::presets

#include "moc_layer_buttons.cpp"
