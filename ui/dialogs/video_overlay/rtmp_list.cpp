/*
 * Stacks the streaming targets in one panel: a header with a settings button, fixed service rows
 * followed by the user's own servers, and the NDI row below a separator. The service and NDI rows
 * are made once, while the server rows are thrown away and made again whenever the stored list
 * changes. A row asks for its own deletion by signal; the panel removes the server from the store,
 * and the row disappears with the rebuild that follows. Anything that could destroy a row or open
 * a dialog from inside a click is queued.
 */
#include "ui/dialogs/video_overlay/rtmp_list.h"

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "core/facade/rtmp_servers.h"
#include "core/facade/settings.h"
#include "core/facade/streaming.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/dialogs/rtmp_connect/custom_server_item.h"
#include "ui/dialogs/rtmp_connect/ndi_service_item.h"
#include "ui/dialogs/rtmp_connect/service_item.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/main/main_window.h"
#include "ui/settings/view/common/item_list.h"
#include "ui/settings/view_id.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::dialogs::video_overlay {

using ui::dialogs::rtmp_connect::CustomServerItem;
using ui::dialogs::rtmp_connect::NdiServiceItem;
using ui::dialogs::rtmp_connect::ServiceItem;

class RtmpList::Impl : public ui::WidgetImplBase
{
public:
    Impl(RtmpList* owner, core::facade::Facades* core, ui::Services const& services)
        : owner(owner), core(core), application(services.application)
    {
        // Stays null without facades; the custom rows and their deletion test this pointer.
        if (core)
            servers = &core->settings().rtmpServers();

        separator = new ui::controls::Separator;
        separator->setObjectName(QStringLiteral("rtmpListSeparator"));
        separator->setContentsMargins(12_dpx, 0, 12_dpx, 0);
        separator->setFixedHeight(1_dpy);

        // Has no parent until the layout below takes it. Spacing is 0, so the rows touch each
        // other.
        rows = new ui::settings::view::common::ItemList;
        rows->setObjectName(QStringLiteral("rtmpListRows"));
        rows->setElementSpacing(0);
        if (core) {
            // The lists show the services in this order.
            for (core::facade::StreamingService const service :
                 {core::facade::StreamingService::Facebook, core::facade::StreamingService::YouTube,
                  core::facade::StreamingService::Twitch}) {
                // Each row gets the shared streaming facade and the account of its own service.
                // These rows go in before any custom row and are never rebuilt, so they stay on
                // top.
                auto* const row = new ServiceItem(&core->streaming(), &core->streaming().account(service));
                serviceRows.append(row);
                rows->addItem(row);
            }
            // Kept out of the item list, because it is placed below the separator.
            ndi = new NdiServiceItem(&core->outputs());
        }

        title = new ui::controls::PlainText;
        title->setObjectName(QStringLiteral("rtmpListTitle"));
        settingsButton = new ui::controls::IconedButton(QStringLiteral("common_settings"));
        settingsButton->setObjectName(QStringLiteral("rtmpListSettings"));
        settingsButton->setFixedSize(30_dpx, 30_dpy);
        settingsButton->setIconSize(QSize(16_dpx, 16_dpy));
        settingsButton->setBackgroundColor(ui::common::ColorTable(Qt::transparent));
        settingsButton->setCursor(Qt::PointingHandCursor);
        // The settings dialog runs modally: after the click has been handled.
        connect(settingsButton, &ui::controls::BaseButton::clicked, this,
                [this] { QMetaObject::invokeMethod(this, &Impl::openStreamingSettings, Qt::QueuedConnection); });

        auto* const header = new QHBoxLayout;
        header->setContentsMargins(12_dpx, 4_dpy, 4_dpx, 4_dpy);
        header->addWidget(title, 0, Qt::AlignVCenter);
        header->addStretch(1);
        header->addWidget(settingsButton, 0, Qt::AlignVCenter);
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(header);
        layout->addWidget(rows);
        layout->addSpacing(8_dpy);
        layout->addWidget(separator);
        layout->addSpacing(8_dpy);
        // Without facades there is no NDI row, and the separator is followed by spacing alone.
        if (ndi)
            layout->addWidget(ndi);
        layout->addSpacing(8_dpy);
        owner->setMinimumWidth(342_dpx);

        // Queued because the change can come from a row's own deletion request: a direct rebuild
        // would delete that row while it is still emitting its signal.
        if (servers)
            connect(servers, &core::facade::RtmpServers::serversChanged, this, &Impl::rebuildCustomRows,
                    Qt::QueuedConnection);
        rebuildCustomRows();
        updateTheme();
        retranslateUI();
    }

    // Replaces only the rows of stored servers. New ones are appended, so they follow the service
    // rows in the order of the store.
    void rebuildCustomRows()
    {
        for (CustomServerItem* const row : customRows)
            rows->deleteItem(row);
        customRows.clear();
        // Tested after the old rows have gone, so a store that no longer exists leaves no stale
        // rows behind.
        if (!servers || !core)
            return;
        for (core::facade::RtmpServer const& server : servers->servers()) {
            auto* const row = new CustomServerItem(server, &core->outputs(), servers);
            // The row only asks; the decision and the removal are in deleteServer(), which can
            // refuse.
            connect(row, &CustomServerItem::deletionRequested, this, &Impl::deleteServer);
            customRows.append(row);
            rows->addItem(row);
        }
    }

    // A running broadcast's lock keeps the list and the row. A row whose server is stored no more (the list changed
    // under it) goes with the rebuild.
    void deleteServer(core::facade::RtmpServer const& server)
    {
        if (!servers || servers->isLocked())
            return;
        // On success nothing is rebuilt here, as that is left to serversChanged. On failure no
        // such signal can be counted on, so the rebuild is asked for directly, and queued because
        // the row that asked is still in its signal.
        if (!servers->removeServer(server.uid))
            QMetaObject::invokeMethod(this, &Impl::rebuildCustomRows, Qt::QueuedConnection);
    }

    // Does nothing without an application object or while it has no main window. The window is
    // brought forward first, so that the dialog opens over a visible window.
    void openStreamingSettings()
    {
        ui::main::MainWindow* const main = application ? application->window() : nullptr;
        if (!main)
            return;
        main->bringToFront();
        main->showSettingsDialog(ui::settings::ViewId::rtmpStreaming);
    }

    void retranslateUI() override
    {
        title->setText(QCoreApplication::translate("VideoWindow", "Live Streaming"));
        settingsButton->setToolTip(QCoreApplication::translate("SettingsDialog", "RTMP Streaming Settings"));
    }

    // Covers the panel's own title and separator. Without a theme they keep their present look.
    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        // A copy, so the theme's font keeps its own size.
        QFont font = theme->textFont();
        font.setPixelSize(12_dpy);
        title->setFont(font);
        title->setTextColor(theme->text().hover(0));
        separator->setFillColor(theme->backgroundDark());
    }

    RtmpList* const owner;
    core::facade::Facades* const core;
    ui::Application* const application;
    // Becomes null by itself if the store is destroyed, which the queued slots rely on.
    QPointer<core::facade::RtmpServers> servers;
    ui::controls::PlainText* title = nullptr;
    ui::controls::IconedButton* settingsButton = nullptr;
    ui::controls::Separator* separator = nullptr;
    ui::settings::view::common::ItemList* rows = nullptr;
    // Null for a panel built without facades, and so is what ndiRow() returns.
    NdiServiceItem* ndi = nullptr;
    QList<ServiceItem*> serviceRows;
    // The same rows as in the item list, kept so that a rebuild can tell them from the service
    // rows. It has to be cleared together with their deletion.
    QList<CustomServerItem*> customRows;
};

RtmpList::RtmpList(core::facade::Facades* core, ui::Services const& services, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core, services))
{}

// Defaulted here, where Impl is complete, as its unique_ptr requires.
RtmpList::~RtmpList() = default;

QList<ServiceItem*> RtmpList::serviceRows() const
{
    return d->serviceRows;
}

// The pointers are good only until the next rebuild, so callers should fetch them again after the
// servers change.
QList<CustomServerItem*> RtmpList::customRows() const
{
    return d->customRows;
}

NdiServiceItem* RtmpList::ndiRow() const
{
    return d->ndi;
}

} // namespace ui::dialogs::video_overlay

#include "moc_rtmp_list.cpp"
