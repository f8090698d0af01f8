/*
 * Builds the dialog's two tabs and keeps the tab bar and the page stack in step. The id the bar
 * returns for a tab is also the key of its page, so a tab change passes straight to the stack. The
 * streaming page's header and bottom panel are handed to the destination list. Colours are taken
 * from the current theme at the end of construction and again on each theme change.
 */
#include "ui/dialogs/rtmp_connect/rtmp_connect_dialog.h"

#include "core/facade/facades.h"
#include "core/facade/streaming.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/separator.h"
#include "ui/controls/stacked_widget.h"
#include "ui/controls/tabs/tab_bar.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/dialogs/rtmp_connect/bottom_panel.h"
#include "ui/dialogs/rtmp_connect/compatible_apps.h"
#include "ui/dialogs/rtmp_connect/rtmp_servers.h"
#include "ui/dialogs/rtmp_connect/tab_view_widget.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace ui::dialogs {

namespace {

int const kTabSlideMs = 300;

// The button has no parent here; the caller hands it to the tab bar. Its 46-unit width equals the
// bar's fixed width.
ui::controls::tabs::TabButton* makeConnectTabButton(QString const& icon)
{
    auto* const button = new ui::controls::tabs::TabButton(icon, Qt::LeftEdge);
    button->setFixedSize(46_dpx, 46_dpy);
    return button;
}

} // namespace

// Being a QObject, it is the receiver of the tab and theme connections. As a member of the dialog
// it is destroyed before QWidget deletes the child widgets, so those slots cannot run on dead
// children.
class RTMPConnectDialog::Impl : public QObject
{
public:
    // Runs while the dialog's d is still being initialised: use the dialog here only as a QWidget,
    // never through accessors such as servers(), which read d.
    Impl(RTMPConnectDialog* dialog, core::facade::Facades& facades,
         QVector<core::facade::StreamingAccount*> const& accounts)
        : dialog(dialog), facades(facades), separator(new ui::controls::Separator(dialog)),
          tabBar(new ui::controls::tabs::TabBar(Qt::Vertical)),
          pages(new ui::controls::StackedWidget(Qt::Vertical, dialog))
    {
        dialog->setFixedHeight(480_dpy);
        tabBar->setParent(dialog);
        tabBar->setObjectName(QStringLiteral("rtmpConnectTabBar"));
        tabBar->setFixedWidth(46_dpx);
        // Ignored makes the layout disregard the bar's height hint, so the bar takes the height
        // the dialog gives it.
        tabBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        // Queued, so the page switch runs from the event loop after the bar has finished its own
        // handling of the change.
        connect(tabBar, &ui::controls::tabs::TabBar::changedTab, this, &Impl::selectedTabChanged, Qt::QueuedConnection);
        pages->setFixedWidth(460_dpx);
        separator->setFixedWidth(1_dpx);

        // With no margins or spacing the row is 46 + 1 + 460 = 507 _dpx units wide.
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(tabBar);
        row->addWidget(separator);
        row->addWidget(pages);
        auto* const grid = new QGridLayout(dialog);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addLayout(row, 0, 0);

        // The streaming tab.
        streamingTab = new ui::dialogs::rtmp_connect::TabViewWidget;
        streamingTab->setObjectName(QStringLiteral("streamingTab"));
        // Queued, so the dialog closes only after the click's handlers have returned.
        connect(streamingTab, &ui::dialogs::rtmp_connect::TabViewWidget::closeClicked, dialog, &QWidget::close,
                Qt::QueuedConnection);
        auto* const panel = new ui::dialogs::rtmp_connect::BottomPanel(nullptr);
        panel->setObjectName(QStringLiteral("rtmpConnectBottomPanel"));
        streamingTab->setBottomWidget(panel);
        // The list takes both the tab's header and the panel, so those must exist first.
        servers = new ui::dialogs::rtmp_connect::RTMPServers(streamingTab->header(), panel, facades, accounts);
        servers->setObjectName(QStringLiteral("rtmpServers"));
        streamingTab->setContentWidget(servers);
        // The tab comes first because its id is needed to file the page.
        streamingId = tabBar->addTab(makeConnectTabButton(QStringLiteral("rtmp_connect_tab_icon")),
                                     ui::controls::tabs::TabAlign::TopLeft);
        pages->addWidget(streamingId, streamingTab);

        // The compatible-applications tab, with no bar under it.
        appsTab = new ui::dialogs::rtmp_connect::TabViewWidget;
        appsTab->setObjectName(QStringLiteral("compatibleAppsTab"));
        connect(appsTab, &ui::dialogs::rtmp_connect::TabViewWidget::closeClicked, dialog, &QWidget::close,
                Qt::QueuedConnection);
        appsTab->setContentWidget(new ui::dialogs::rtmp_connect::CompatibleApps(appsTab->header()));
        appsId = tabBar->addTab(makeConnectTabButton(QStringLiteral("compatible_apps_tab_icon")),
                                ui::controls::tabs::TabAlign::TopLeft);
        pages->addWidget(appsId, appsTab);

        tabBar->selectFirstTab();
        // Set directly with no slide: the queued tab signal could not switch the page before
        // construction ends.
        pages->setCurrentId(tabBar->selectedTab(), 0);

        // Without a manager the colours are applied once below and do not follow later changes.
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        // Must come after both tabs are added, since it colours only the buttons the bar already
        // holds.
        onThemeChanged();
    }

    void selectedTabChanged(int, int current) { pages->setCurrentId(current, kTabSlideMs); }

    void onThemeChanged()
    {
        auto const theme = ui::common::currentTheme();
        // Without a theme the present colours stay as they are.
        if (!theme)
            return;
        tabBar->setBackgroundColor(theme->backgroundLight());
        ui::common::ColorTable colors(theme->backgroundLight(), theme->backgroundMiddle(), theme->backgroundMiddle(),
                                      theme->backgroundLight());
        // Replaces the colour of state 1 with the accent; the other states keep the background
        // shades.
        colors.setStateColors(1, theme->accent().normal(0));
        for (ui::controls::tabs::TabButton* const button : tabBar->tabButtons())
            button->setBackgroundColors(colors);
        separator->setFillColor(theme->backgroundDark());
        dialog->update();
    }

    RTMPConnectDialog* const dialog;
    core::facade::Facades& facades;
    ui::controls::Separator* const separator;
    ui::controls::tabs::TabBar* const tabBar;
    ui::controls::StackedWidget* const pages;
    ui::dialogs::rtmp_connect::TabViewWidget* streamingTab = nullptr;
    ui::dialogs::rtmp_connect::TabViewWidget* appsTab = nullptr;
    ui::dialogs::rtmp_connect::RTMPServers* servers = nullptr;
    // Both ids are -1 until the constructor adds the tabs, then stay fixed.
    int streamingId = -1;
    int appsId = -1;
};

RTMPConnectDialog::RTMPConnectDialog(core::facade::Facades& facades,
                                     QVector<core::facade::StreamingAccount*> const& accounts)
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)),
      d(std::make_unique<Impl>(this, facades, accounts))
{}

// Defined here because unique_ptr needs the complete Impl to delete it.
RTMPConnectDialog::~RTMPConnectDialog() = default;

QVector<core::facade::StreamingAccount*> RTMPConnectDialog::listedAccounts(core::facade::Facades& facades)
{
    return facades.streaming().accounts();
}

// Returns the first match. Null entries are skipped but still count as places: with a null first
// and YouTube second, YouTube gives 1. The result suits openServiceToEdit() only if the dialog was
// built from the same list.
int RTMPConnectDialog::indexOfService(QVector<core::facade::StreamingAccount*> const& accounts,
                                      core::facade::StreamingService service)
{
    for (int i = 0; i < accounts.size(); ++i)
        if (accounts[i] && accounts[i]->service() == service)
            return i;
    return -1;
}

void RTMPConnectDialog::openServiceToEdit(int index)
{
    // The index goes on unchecked, so a -1 from indexOfService() can be passed; the list ignores
    // it.
    d->servers->openServiceToEdit(index);
}

ui::dialogs::rtmp_connect::RTMPServers* RTMPConnectDialog::servers() const
{
    return d->servers;
}

ui::controls::tabs::TabBar* RTMPConnectDialog::tabBar() const
{
    return d->tabBar;
}

ui::controls::StackedWidget* RTMPConnectDialog::pages() const
{
    return d->pages;
}

ui::dialogs::rtmp_connect::TabViewWidget* RTMPConnectDialog::streamingTab() const
{
    return d->streamingTab;
}

ui::dialogs::rtmp_connect::TabViewWidget* RTMPConnectDialog::appsTab() const
{
    return d->appsTab;
}

// The id can be compared with tabBar()->selectedTab() and also names the page in pages().
int RTMPConnectDialog::streamingTabId() const
{
    return d->streamingId;
}

int RTMPConnectDialog::appsTabId() const
{
    return d->appsId;
}

} // namespace ui::dialogs

#include "moc_rtmp_connect_dialog.cpp"
