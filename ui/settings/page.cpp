/*
 * Builds the settings area from one static table of tabs, whose order is the order in which tabs
 * are added. The page's constructor walks the table, skips hidden rows and rows without a builder,
 * and gives each remaining builder an empty view to fill. A filled view goes to the tab bar under
 * its ViewId, the key that showView() and currentView() work with later. The same table is walked
 * again when the language changes, to set the button texts anew.
 */
#include "ui/settings/page.h"

#include "core/facade/facades.h"
#include "libcore/feature/hidden_features.h"
#include "ui/application.h"
#include "ui/services.h"
#include "ui/settings/hotkeys/bottom_hotkey_page_panel.h"
#include "ui/settings/tab_bar.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/account_view.h"
#include "ui/settings/view/audio_view.h"
#include "ui/settings/view/general/bottom_panel.h"
#include "ui/settings/view/general_view.h"
#include "ui/settings/view/hotkeys_view.h"
#include "ui/settings/view/ip_camera/ip_camera_view.h"
#include "ui/settings/view/mobile_view.h"
#include "ui/settings/view/network_view.h"
#include "ui/settings/view/recordings_view.h"
#include "ui/settings/view/rtmp/rtmp_bottom_panel.h"
#include "ui/settings/view/rtmp_view.h"
#include "ui/settings/view/video_view.h"
#include "ui/settings/view/snapshots_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <functional>
#include <vector>

namespace core::facade {
class Facades;
}

namespace ui::settings {

namespace {

// One entry of the selector, in the order the selector lists them. A view that this build leaves out (a hidden
// feature), or one that is not part of the program yet, has no builder and so neither an entry nor a page.
struct SettingsTab
{
    ViewId id;
    char const* iconName;
    // The context and the source text are kept untranslated, so that settingsTabText() can look
    // them up again after a change of language.
    char const* context;
    char const* text;
    bool scrollable;
    // Gets a null pointer when no hidden features are known, so it has to cope with that. A row
    // with a builder must set it: the constructor calls it unchecked, and an empty std::function
    // throws.
    std::function<bool(core::feature::IHiddenFeatures const*)> hidden;
    // Fills the page; false when the view cannot be made here (no engine to reach), and the tab is left out.
    std::function<bool(tab_bar::View*, core::facade::Facades*, ui::Services const&)> build;
};

// Fills the column for tabs that no feature flag controls, so that the constructor can call the
// predicate without testing for an empty one.
bool neverHidden(core::feature::IHiddenFeatures const*)
{
    return false;
}

// Passes the engine on even when it is null, so this tab is not left out for want of one. The
// panel is made first because the view takes it in its constructor; the same panel then becomes
// the bottom widget.
bool buildGeneralTab(tab_bar::View* view, core::facade::Facades* core, ui::Services const& services)
{
    auto* const panel = new view::general::BottomPanel;
    view->setWidget(new view::General(view->header(), panel, core, services));
    view->setBottomWidget(panel);
    return true;
}

bool buildAccountTab(tab_bar::View* view, core::facade::Facades* core, ui::Services const&)
{
    // The engine is dereferenced below to reach its service, so a null one must be turned away
    // first. Returning false makes the page's constructor delete the view and add no tab.
    if (!core)
        return false;
    view->setWidget(new view::Account(view->header(), &core->service()));
    return true;
}

bool buildNetworkTab(tab_bar::View* view, core::facade::Facades* core, ui::Services const&)
{
    if (!core)
        return false;
    view->setWidget(new view::Network(view->header(), &core->settings()));
    return true;
}

bool buildSnapshotsTab(tab_bar::View* view, core::facade::Facades* core, ui::Services const&)
{
    if (!core)
        return false;
    view->setWidget(new view::Snapshots(view->header(), &core->settings()));
    return true;
}

bool buildRecordingsTab(tab_bar::View* view, core::facade::Facades* core, ui::Services const&)
{
    if (!core)
        return false;
    view->setWidget(new view::Recordings(view->header(), &core->settings()));
    return true;
}

bool buildAudioTab(tab_bar::View* view, core::facade::Facades* core, ui::Services const&)
{
    if (!core)
        return false;
    view->setWidget(new view::Audio(view->header(), &core->audio()));
    return true;
}

bool buildRtmpTab(tab_bar::View* view, core::facade::Facades* core, ui::Services const&)
{
    if (!core)
        return false;
    // Made only after the check for the engine, so that a refused tab leaves no panel behind
    // without an owner.
    auto* const panel = new view::rtmp::BottomPanel;
    view->setWidget(new view::Rtmp(view->header(), panel, &core->settings()));
    view->setBottomWidget(panel);
    return true;
}

bool buildVideoTab(tab_bar::View* view, core::facade::Facades* core, ui::Services const&)
{
    if (!core)
        return false;
    view->setWidget(new view::Video(view->header(), &core->settings()));
    return true;
}

// The rows edit the program's shortcuts in place: without the manager there is nothing to edit.
bool buildHotkeysTab(tab_bar::View* view, core::facade::Facades*, ui::Services const& services)
{
    if (!services.shortcuts)
        return false;
    // The same choice as in the page's constructor: the services' features come first, the
    // application's stand in for them. Without either the pointer stays null and is passed to the
    // view like that.
    core::feature::IHiddenFeatures const* hidden = services.hiddenFeatures;
    if (!hidden && ui::app())
        hidden = ui::app()->hiddenFeatures();
    view->setWidget(new view::Hotkeys(view->header(), *services.shortcuts, hidden));
    view->setBottomWidget(new view::hotkeys::BottomHotkeyPagePanel(*services.shortcuts));
    return true;
}

bool buildIpCameraTab(tab_bar::View* view, core::facade::Facades* core, ui::Services const&)
{
    if (!core)
        return false;
    view->setWidget(new view::IpCamera(view->header(), &core->sources()));
    return true;
}

// The account's phones and the pairing code reach the account, and a phone the selected layer, through the engine.
bool buildMobileDeviceTab(tab_bar::View* view, core::facade::Facades* core, ui::Services const&)
{
    if (!core)
        return false;
    view->setWidget(new view::Mobile(core, view->header()));
    return true;
}

// The table is made at the first call and shared by later ones, so it does not depend on the order
// in which static objects of different sources are initialised.
std::vector<SettingsTab> const& settingsTabs()
{
    // QT_TRANSLATE_NOOP only marks a text for the translation tools and leaves the literal as it
    // is. The context column must therefore repeat the macro's context, as "Mix" does for Video,
    // or the lookup misses the translation. The predicates test the pointer first: with null
    // features f && ... is false and the tab is shown.
    static std::vector<SettingsTab> const tabs = {
        {ViewId::general, "settings/tab_general", "SettingsDialog", QT_TRANSLATE_NOOP("SettingsDialog", "General"),
         false, neverHidden, buildGeneralTab},
        {ViewId::account, "settings/tab_account", "SettingsDialog", QT_TRANSLATE_NOOP("SettingsDialog", "Account"),
         true, neverHidden, buildAccountTab},
        {ViewId::snapshots, "settings/tab_snapshots", "SettingsDialog",
         QT_TRANSLATE_NOOP("SettingsDialog", "Snapshots"), true,
         [](core::feature::IHiddenFeatures const* f) { return f && f->hideScreenshotButton(); }, buildSnapshotsTab},
        {ViewId::recordings, "settings/tab_recordings", "SettingsDialog",
         QT_TRANSLATE_NOOP("SettingsDialog", "Recordings"), true,
         [](core::feature::IHiddenFeatures const* f) { return f && f->hideRecordButton(); }, buildRecordingsTab},
        {ViewId::video, "settings/tab_video", "Mix", QT_TRANSLATE_NOOP("Mix", "Video"), true, neverHidden,
         buildVideoTab},
        {ViewId::audio, "settings/tab_audio", "Mix", QT_TRANSLATE_NOOP("Mix", "Audio"), true, neverHidden,
         buildAudioTab},
        {ViewId::network, "settings/tab_network", "SettingsDialog", QT_TRANSLATE_NOOP("SettingsDialog", "Network"),
         false, neverHidden, buildNetworkTab},
        {ViewId::rtmpStreaming, "settings/tab_rtmp_streaming", "SettingsDialog",
         QT_TRANSLATE_NOOP("SettingsDialog", "RTMP Streaming"), false,
         [](core::feature::IHiddenFeatures const* f) { return f && f->hideRtmpStreamingSettingsTab(); }, buildRtmpTab},
        {ViewId::ipCamera, "settings/tab_ip_camera", "SettingsDialog", QT_TRANSLATE_NOOP("SettingsDialog", "IP Camera"),
         true, neverHidden, buildIpCameraTab},
        {ViewId::hotkeys, "settings/tab_hotkeys", "SettingsDialog", QT_TRANSLATE_NOOP("SettingsDialog", "Hotkeys"),
         true, neverHidden, buildHotkeysTab},
        {ViewId::mobileDevice, "source_menu/pocket_stage", "SettingsDialog",
         QT_TRANSLATE_NOOP("SettingsDialog", "Mobile Device"), true, neverHidden, buildMobileDeviceTab},
    };
    return tabs;
}

// Looked up at each call with the translators installed at that moment; a text without a
// translation comes back as the source text.
QString settingsTabText(SettingsTab const& tab)
{
    return QCoreApplication::translate(tab.context, tab.text);
}

} // namespace

class Page::Impl
{
public:
    // Runs from the page's initialiser list, when the QWidget base is already built, so the owner
    // can serve as a parent and take a layout here.
    Impl(Page* owner, core::facade::Facades* core, ui::Services const& services) : tabBar(new TabBar(owner))
    {
        QObject::connect(tabBar, &TabBar::closeClicked, owner, &Page::closed);
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(tabBar);

        core::feature::IHiddenFeatures const* hidden = services.hiddenFeatures;
        if (!hidden && ui::app())
            hidden = ui::app()->hiddenFeatures();
        for (SettingsTab const& tab : settingsTabs()) {
            // The builder is tested first, so a row without one never has its predicate called.
            if (!tab.build || tab.hidden(hidden))
                continue;
            // The view has no parent while it is being filled, which is why a refusing builder is
            // followed by an explicit delete.
            auto* const view = new tab_bar::View(tab.scrollable);
            if (!tab.build(view, core, services)) {
                delete view;
                continue;
            }
            tabBar->addTab(QString::fromLatin1(tab.iconName), settingsTabText(tab), tab.id, view);
        }
    }

    // Owned by the page as its Qt child, not by this object: the QWidget destructor deletes it
    // after the Impl is gone.
    TabBar* const tabBar;
};

Page::Page(core::facade::Facades* core, ui::Services const& services, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core, services))
{}

// Defined where Impl is complete, since the unique_ptr has to be able to delete it.
Page::~Page() = default;

void Page::showView(ViewId id)
{
    d->tabBar->activateTab(id);
}

ViewId Page::currentView() const
{
    return d->tabBar->currentActiveTab();
}

TabBar* Page::tabBar() const
{
    return d->tabBar;
}

void Page::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed. The loop covers the whole
    // table, so the tab bar is also given the IDs of tabs that were left out at construction.
    if (event->type() == QEvent::LanguageChange)
        for (SettingsTab const& tab : settingsTabs())
            d->tabBar->setTabButtonText(tab.id, settingsTabText(tab));
    // The base class gets the event whatever its type, so the widget's own handling of style, font
    // or enabled changes still takes place.
    QWidget::changeEvent(event);
}

} // namespace ui::settings

#include "moc_page.cpp"
