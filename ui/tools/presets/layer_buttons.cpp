/*
 * Builds the buttons at the end of a layer row and keeps them in step with the facades. The bound
 * buttons hold only IDs and ask the Layers facade afresh whenever they redraw or handle a click. A
 * facade report, a new scene, a new layer or a change of hover leads to updateButtonStates(),
 * which derives icon, state and visibility together. A click on the lock or the eye only calls the
 * facade, and the button redraws when the change is reported back. The virtual-background button
 * works alike on the effects facade, while the properties and remove buttons follow hover and
 * language alone.
 */
#include "ui/tools/presets/layer_buttons.h"

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "libcore/metrics/action.h"
#include "libcore/video/pip/type.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "ui/helpers/crop.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/video/playlist/load_save_playlist_dialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>

namespace ui::tools::presets {

namespace {

// The greyed-out looks are icons of their own, swapped by name in showIcon(); on and off within
// one icon are state numbers.
QString const lockIcon = QStringLiteral("tools/presets/lock_unlock");
QString const lockDisabledIcon = QStringLiteral("tools/presets/lock_unlock_disable");
QString const eyeIcon = QStringLiteral("tools/presets/eye");
QString const moreIcon = QStringLiteral("tools/presets/more");
QString const moreDisabledIcon = QStringLiteral("tools/presets/more_disable");
QString const virtualBackgroundIcon = QStringLiteral("tools/presets/virtual_bg");
QString const propertiesIcon = QStringLiteral("common_settings");
QString const removeIcon = QStringLiteral("common_delete_hover");

// Context and text together are the lookup key: if either stops matching the translation
// catalogue, Qt returns the source text untranslated.
QString translate(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

// Constructing the layout with its owner installs it there, and Qt deletes it with the owner, so
// callers need not keep the pointer.
QHBoxLayout* bareLayout(QWidget* owner)
{
    auto* const layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The actions of the source menu's signals that both menu buttons share. They work on the layer the menu was
// opened for, named by its ID here, since the row and its button may go while the menu is still open; the facades
// outlive both.
void connectCommonActions(ui::common::SourceMenu& menu, core::facade::Facades* core, int layerId)
{
    using ui::common::SourceMenu;
    // The menu is sender and context alike, so these connections end with it. The handlers ignore
    // the QVariant argument and use the captured ID.
    QObject::connect(&menu, &SourceMenu::itemTriggeredCreateSources, &menu,
                     [core, layerId](QVariant const&, QList<core::facade::SourceChoice> const& items) {
                         core->layers().placeSources(layerId, items);
                     });
    QObject::connect(&menu, &SourceMenu::itemTriggeredClear, &menu,
                     [core, layerId](QVariant const&) { core->layers().clearPlaylist(layerId); });
    QObject::connect(&menu, &SourceMenu::itemTriggeredCreatePlaylist, &menu,
                     [core, layerId](QVariant const&) { core->layers().setAsPlaylist(layerId, true); });
    QObject::connect(&menu, &SourceMenu::itemTriggeredOpenPlaylist, &menu, [core, layerId](QVariant const&) {
        ui::video::playlist::LoadSavePlaylistDialog().execLoad(core, layerId);
    });
    QObject::connect(&menu, &SourceMenu::itemTriggeredSavePlaylist, &menu, [core, layerId](QVariant const&) {
        ui::video::playlist::LoadSavePlaylistDialog().execSave(core, layerId);
    });
    QObject::connect(&menu, &SourceMenu::itemTriggeredPlaylistProperties, &menu,
                     [core, layerId](QVariant const&) { ui::dialogs::PlaylistSettingsDialog::showFor(core, layerId); });
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

LayerBoundButton::LayerBoundButton(core::facade::Facades* core, QString const& iconName, QWidget* parent)
    : QWidget(parent), m_core(core), m_button(new ui::controls::IconedButton(iconName, this)), m_iconName(iconName)
{
    bareLayout(this)->addWidget(m_button);
    // The toggles run after the click's own handling has returned: the engine's answer may rebuild the row.
    connect(
        m_button, &ui::controls::BaseButton::clicked, this, [this] { onClicked(); }, Qt::QueuedConnection);
    // updateButtonStates() is still pure virtual at this point, so the concrete classes make the
    // first call in their own constructors.
    followFacade();
}

LayerBoundButton::~LayerBoundButton() = default;

core::facade::Layers* LayerBoundButton::layers() const
{
    return m_core ? &m_core->layers() : nullptr;
}

// Connects once for the button's whole life; the handlers compare IDs on delivery, so setScene()
// and setLayer() need not reconnect. A report queued for layer 5 that arrives after setLayer(7) is
// dropped, since 5 is no longer m_layerId.
void LayerBoundButton::followFacade()
{
    core::facade::Layers* const layers = this->layers();
    if (!layers)
        return;
    using core::facade::Layers;
    auto const ofLayer = [this](int layerId) {
        if (layerId == m_layerId && m_layerId != 0)
            updateButtonStates();
    };
    connect(
        layers, &Layers::lockedChanged, this, [ofLayer](int layerId, bool) { ofLayer(layerId); }, Qt::QueuedConnection);
    connect(
        layers, &Layers::hiddenChanged, this, [ofLayer](int layerId, bool) { ofLayer(layerId); }, Qt::QueuedConnection);
    // The ID is kept, but layer() now finds nothing, so the redraw falls back to the look without
    // a layer.
    connect(layers, &Layers::layerGone, this, ofLayer, Qt::QueuedConnection);
    // This report names a scene, not a layer. It matters to the lock, whose visibility depends on
    // sceneIsFree().
    connect(
        layers, &Layers::pipModeChanged, this,
        [this](int sceneId, core::video::pip::Type) {
            if (sceneId == m_sceneId && m_sceneId >= 0)
                updateButtonStates();
        },
        Qt::QueuedConnection);
}

void LayerBoundButton::setScene(int sceneId)
{
    if (sceneId == m_sceneId)
        return;
    m_sceneId = sceneId;
    updateButtonStates();
}

// While the row is not hovered a menu button may keep the icon of its former layer. It is hidden
// then, and setLayerHovered(true) redraws it as it appears.
void LayerBoundButton::setLayer(int layerId)
{
    if (layerId == m_layerId)
        return;
    m_layerId = layerId;
    // A hovered menu shows its layer's state already: the new layer's replaces it at once.
    if (updatesOnNewLayer() || m_hovered)
        updateButtonStates();
}

void LayerBoundButton::setLayerHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    // Stored before the update, because the overrides read it through isLayerHovered().
    m_hovered = hovered;
    updateButtonStates();
}

// Returns a snapshot, and an ID of 0 is answered without asking the facade. Take one result and
// work with it: a second call may already find the layer changed or gone.
std::optional<core::facade::LayerInfo> LayerBoundButton::layer() const
{
    core::facade::Layers* const facade = m_layerId ? layers() : nullptr;
    return facade ? facade->layer(m_layerId) : std::nullopt;
}

// An empty answer from the facade counts as not free, which keeps the lock hidden.
bool LayerBoundButton::sceneIsFree() const
{
    core::facade::Layers* const facade = layers();
    std::optional<core::video::pip::Type> const mode = facade ? facade->pipMode(m_sceneId) : std::nullopt;
    return mode && (*mode == core::video::pip::FreePip || *mode == core::video::pip::Global);
}

void LayerBoundButton::showIcon(QString const& iconName, int stateId)
{
    // m_iconName starts as the icon given to the constructor, so a first call with that name loads
    // nothing again. The state is applied in either case, since it can change while the icon
    // stays.
    if (iconName != m_iconName) {
        m_iconName = iconName;
        m_button->setIconPath(iconName);
    }
    m_button->activateState(stateId);
}

// ---------------------------------------------------------------------------------------------------------------

TranslatedLayerButton::~TranslatedLayerButton() = default;

void TranslatedLayerButton::changeEvent(QEvent* event)
{
    // Qt sends this event to widgets when a translator is installed or removed; the base class
    // still gets it afterwards.
    if (event->type() == QEvent::LanguageChange)
        retranslateUI();
    LayerBoundButton::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------------------------

LockButton::LockButton(core::facade::Facades* core, QWidget* parent)
    : TranslatedLayerButton(core, lockDisabledIcon, parent)
{
    updateButtonStates();
}

LockButton::~LockButton() = default;

void LockButton::updateButtonStates()
{
    std::optional<core::facade::LayerInfo> const shown = layer();
    bool const locked = shown && shown->locked;
    // The lock greys out with the layer hidden, as the row's other buttons do.
    showIcon(!shown || shown->hidden ? lockDisabledIcon : lockIcon, locked ? 1 : 0);
    // A locked layer in a free scene shows its lock without hover: (true || false) && true. In any
    // other layout the last term is false, and neither lock nor hover brings the button up.
    setVisible((locked || isLayerHovered()) && sceneIsFree());
    // The tool tip names the action a click would take, so it must follow the locked state and not
    // just the language.
    retranslateUI();
}

void LockButton::retranslateUI()
{
    // Without a layer the previous tool tip stays.
    if (std::optional<core::facade::LayerInfo> const shown = layer())
        iconButton()->setToolTip(shown->locked ? translate("SourceMenu", "Unlock layer")
                                               : translate("SourceMenu", "Lock layer position and size"));
}

void LockButton::onClicked()
{
    // The click is handled queued, so the value to invert is read now and not taken from what the
    // button last showed.
    if (std::optional<core::facade::LayerInfo> const shown = layer())
        layers()->setLocked(shown->id, !shown->locked);
}

// ---------------------------------------------------------------------------------------------------------------

LayerVisibilityButton::LayerVisibilityButton(core::facade::Facades* core, QWidget* parent)
    : TranslatedLayerButton(core, eyeIcon, parent)
{
    updateButtonStates();
}

LayerVisibilityButton::~LayerVisibilityButton() = default;

void LayerVisibilityButton::updateButtonStates()
{
    std::optional<core::facade::LayerInfo> const shown = layer();
    bool const hidden = shown && shown->hidden;
    showIcon(eyeIcon, hidden ? 1 : 0);
    // A hidden layer keeps its eye visible without hover, so the row still shows that the layer is
    // off and offers the way back.
    setVisible(hidden || isLayerHovered());
    retranslateUI();
}

void LayerVisibilityButton::retranslateUI()
{
    std::optional<core::facade::LayerInfo> const shown = layer();
    // No layer reads as a visible one here, matching state 0 in updateButtonStates().
    iconButton()->setToolTip(shown && shown->hidden ? translate("Mix", "Show layer") : translate("Mix", "Hide layer"));
}

void LayerVisibilityButton::onClicked()
{
    if (std::optional<core::facade::LayerInfo> const shown = layer())
        layers()->setHidden(shown->id, !shown->hidden);
}

// ---------------------------------------------------------------------------------------------------------------

LayerMenuButtonBase::LayerMenuButtonBase(core::facade::Facades* core, Services const& services, QWidget* parent)
    : LayerBoundButton(core, moreDisabledIcon, parent), m_services(services)
{}

LayerMenuButtonBase::~LayerMenuButtonBase() = default;

// Hover alone decides visibility, so the button also appears with no layer, greyed out;
// onMoreClicked() then returns without opening a menu.
void LayerMenuButtonBase::updateButtonStates()
{
    std::optional<core::facade::LayerInfo> const shown = layer();
    showIcon(!shown || shown->hidden ? moreDisabledIcon : moreIcon, 0);
    setVisible(isLayerHovered());
}

void LayerMenuButtonBase::onClicked()
{
    onMoreClicked();
}

QPoint LayerMenuButtonBase::menuPoint() const
{
    // Width and height count from 0, so for a 20 by 20 button this is (20, 20), one pixel past its
    // last pixel at (19, 19).
    return iconButton()->mapToGlobal(QPoint(iconButton()->width(), iconButton()->height()));
}

LayerMenuButton::LayerMenuButton(core::facade::Facades* core, Services const& services, QWidget* parent)
    : LayerMenuButtonBase(core, services, parent)
{
    // With no layer and no hover yet, this hides the button explicitly, so showing the parent
    // later does not bring it up.
    updateButtonStates();
}

LayerMenuButton::~LayerMenuButton() = default;

void LayerMenuButton::onMoreClicked()
{
    std::optional<core::facade::LayerInfo> const shown = layer();
    if (!shown)
        return;
    // Local copies let the handler below capture plain values instead of this button.
    int const layerId = shown->id;
    core::facade::Facades* const core = facades();
    ui::common::SourceMenu menu(core, true, true, true, {shown->sceneId, layerId}, QVariant(), m_services,
                                nullptr);
    connectCommonActions(menu, core, layerId);
    QObject::connect(&menu, &ui::common::SourceMenu::itemTriggeredProperties, &menu,
                     [core, layerId](QVariant const&) { ui::crop::showCropDialog(core, layerId); });
    // Nothing of this button is touched once the menu has run: a choice may have taken the row away.
    menu.exec(menuPoint());
}

PlaylistMenuButton::PlaylistMenuButton(core::facade::Facades* core, Services const& services, QWidget* parent)
    : LayerMenuButtonBase(core, services, parent)
{
    updateButtonStates();
}

PlaylistMenuButton::~PlaylistMenuButton() = default;

void PlaylistMenuButton::onMoreClicked()
{
    std::optional<core::facade::LayerInfo> const shown = layer();
    if (!shown)
        return;
    // Placed after the check for a layer, so a click that opens no menu is not counted.
    core::metrics::Action(QStringLiteral("CreateSourceMenuInVideoBox"), core::metrics::ActionTrackingType::Invoke,
                          QStringLiteral("common"));
    core::facade::Facades* const core = facades();
    ui::common::SourceMenu menu(core, true, false, false, {shown->sceneId, shown->id}, QVariant::fromValue(shown->id),
                                m_services, nullptr);
    connectCommonActions(menu, core, shown->id);
    menu.exec(menuPoint());
}

// ---------------------------------------------------------------------------------------------------------------

class VirtualBackgroundButton::Impl : public ui::WidgetImplBase
{
public:
    // Runs before the owner's d is set, so nothing called from here may go through the owner's
    // methods that use d. The QWidget part of the owner is already built, which is all that the
    // layout and setVisible() need.
    Impl(VirtualBackgroundButton* owner, core::facade::Facades* core)
        : owner(owner), core(core), button(new ui::controls::IconedButton(virtualBackgroundIcon, owner))
    {
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(button);
        connect(button, &ui::controls::BaseButton::clicked, this, &Impl::onButtonClicked);
        if (core)
            connect(
                &core->effects(), &core::facade::Effects::virtualBackgroundChanged, this,
                [this](int changed, core::facade::VirtualBackgroundState const&) {
                    if (changed == layerId && layerId != 0)
                        apply();
                },
                Qt::QueuedConnection);
        retranslateUI();
        apply();
    }

    void retranslateUI() override { button->setToolTip(translate("VirtualBackground", "Virtual Background")); }

    void setLayer(int next)
    {
        if (next == layerId)
            return;
        layerId = next;
        // Needed even without hover: an enabled background must show at once, and the query inside
        // is what makes the facade report this layer's later changes.
        apply();
    }

    void setHovered(bool value)
    {
        if (value == hovered)
            return;
        hovered = value;
        apply();
    }

    // Asking the facade about the layer's background also has it report the background's changes.
    void apply()
    {
        // The tests run left to right, so without an engine or with ID 0 the effects facade is not
        // asked. Enabled gives a visible button in state 1, hover alone a visible one in state 0.
        bool const enabled = core && layerId && core->effects().virtualBackground(layerId).enabled;
        owner->setVisible(enabled || hovered);
        button->activateState(enabled ? 1 : 0);
    }

    // The properties area opens the background panel for whichever layer is selected.
    void onButtonClicked()
    {
        if (core)
            core->objects().setLayerTool(core::facade::LayerTool::VirtualBackground);
    }

    // Owns this object through d, so the plain pointer cannot dangle.
    VirtualBackgroundButton* const owner;
    // Not owned; null means no engine.
    core::facade::Facades* const core;
    int layerId = 0;
    bool hovered = false;
    // A child widget of the owner. The owner's d is destroyed before QWidget deletes the children,
    // so the pointer holds for the whole life of Impl.
    ui::controls::IconedButton* const button;
};

VirtualBackgroundButton::VirtualBackgroundButton(core::facade::Facades* core, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core))
{}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
VirtualBackgroundButton::~VirtualBackgroundButton() = default;

void VirtualBackgroundButton::setLayer(int layerId)
{
    d->setLayer(layerId);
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
    // A Qt child that was not hidden explicitly would appear together with its parent, before any
    // hover.
    hide();
}

RowHoverButton::~RowHoverButton() = default;

// The hover is not stored; the widget's visibility is the only record of it.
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
    // Called here and not in RowHoverButton, whose constructor cannot reach a pure virtual
    // method's override.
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
