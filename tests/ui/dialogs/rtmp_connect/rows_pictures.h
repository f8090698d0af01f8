#pragma once

// Pictures of the streaming destination rows, stacked as the streaming dialog lists them (Facebook, YouTube, Twitch,
// NDI, custom servers), in both built-in themes: the list at rest, each row under the pointer, a custom row
// connecting to nginx and live with the other rows locked, and a row disabled. For a person to look at. A program
// runs at one DPI: the 100 % and 200 % sheets are two entries.

#include "core/facade/facades.h"
#include "core/facade/streaming.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/pictures.h"
#include "tests/ui/dialogs/rtmp_connect/rows_feed.h"
#include "tests/ui/dialogs/rtmp_connect/rows_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/dialogs/rtmp_connect/ndi_service_item.h"
#include "ui/dialogs/rtmp_connect/service_item.h"

#include <QVBoxLayout>

namespace rtmp_rows_test {

class RowPictures : public RowsFixture
{
protected:
    void TearDown() override
    {
        list.reset();
        outputs().stopAllBroadcasts();
        waitFor([&] { return !rtmp().isLock(); }, 20000);
        rtmp().setYoutubeToken(QString());
        RowsFixture::TearDown();
    }

    void drawAll(char const* scale)
    {
        double const factor = QWidget().logicalDpiY() / 72.0;
        test_support::NginxRtmpServer nginx;
        BroadcastFeed feed(*root->root);
        ASSERT_TRUE(servers().setServers(
            {server(QStringLiteral("studio"), QStringLiteral("Studio"), nginx.url("live"), QStringLiteral("pic-key")),
             server(QStringLiteral("backup"), QStringLiteral("Backup server with a long name"), nginx.url("live2"),
                    QStringLiteral("pic-key-2"))}));
        ASSERT_TRUE(waitFor([&] { return outputs().broadcastStreams().size() == 2; }));
        rtmp().setYoutubeToken(QStringLiteral("PICTURE-TOKEN"));
        core::facade::Streaming& streaming = root->facades.streaming();
        ASSERT_TRUE(waitFor([&] { return streaming.account(core::facade::StreamingService::YouTube).hasToken(); }));

        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            // Built under the theme, as the dialog builds its list.
            list = std::make_unique<QWidget>();
            auto* const layout = new QVBoxLayout(list.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            std::vector<QWidget*> shownRows;
            for (core::facade::StreamingAccount* const account : streaming.accounts())
                shownRows.push_back(new ui::dialogs::rtmp_connect::ServiceItem(&streaming, account));
            auto* const ndi = new ui::dialogs::rtmp_connect::NdiServiceItem(&outputs());
            shownRows.push_back(ndi);
            auto* const studio = new CustomServerItem(servers().servers().at(0), &outputs(), &servers());
            auto* const backup = new CustomServerItem(servers().servers().at(1), &outputs(), &servers());
            shownRows.push_back(studio);
            shownRows.push_back(backup);
            for (QWidget* const row : shownRows)
                layout->addWidget(row);
            layout->addStretch();
            list->resize(QSize(460, 300) * factor);
            QCursor::setPos(QPoint(5000, 5000));
            showTopLevel(list.get());

            auto keep = [&](char const* state) {
                test_support::keepWidgetPicture(
                    *list, QStringLiteral("rows_%1_%2_%3")
                               .arg(QLatin1String(state), QLatin1String(theme.name), QLatin1String(scale)));
            };
            settle();
            keep("list");
            char const* const hoverNames[] = {"hover_facebook", "hover_youtube", "hover_twitch",
                                              "hover_ndi",      "hover_custom",  "hover_custom_long"};
            for (size_t i = 0; i < shownRows.size(); ++i) {
                hover(shownRows[i], true);
                settle();
                keep(hoverNames[i]);
                hover(shownRows[i], false);
            }

            // Connecting is taken the moment the row shows it; the connection may be made at once.
            bool connectingKept = false;
            QMetaObject::Connection const watch =
                QObject::connect(&outputs(), &core::facade::Outputs::broadcastStreamStateChanged, list.get(),
                                 [&](QString const& uid, core::facade::BroadcastState state) {
                                     if (uid == QLatin1String("studio") &&
                                         state == core::facade::BroadcastState::Opening && !connectingKept) {
                                         // What the row changed is laid out and its colours have
                                         // arrived, as a turn of the loop would have it.
                                         for (int pass = 0; pass < 3; ++pass)
                                             QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                                         m_now += 2000;
                                         stepAt(m_now);
                                         keep("custom_connecting");
                                         connectingKept = true;
                                     }
                                 });
            hover(studio, true);
            click(streamButton(studio));
            hover(studio, false);
            ASSERT_TRUE(waitFor([&] { return streamButton(studio)->text() == QLatin1String("00:00:01"); }, 20000))
                << nginx.errorLog();
            QObject::disconnect(watch);
            EXPECT_TRUE(connectingKept);
            settle();
            keep("custom_live");
            hover(backup, true);
            settle();
            keep("custom_live_other_locked_hover");
            hover(backup, false);
            hover(studio, true);
            settle();
            keep("custom_live_hover");
            hover(studio, false);
            click(streamButton(studio));
            ASSERT_TRUE(waitFor([&] { return !rtmp().isLock(); }, 20000));
            settle();

            // The look of a row whose whole widget is disabled (as a custom row while its stream opens or closes),
            // and of live service and NDI rows, set on the rows' base.
            studio->setEnabled(false);
            ndi->setStreamingState(true);
            ndi->setStatusText(QStringLiteral("2 watcher(s)"));
            auto* const youtube = static_cast<ServerItemBase*>(shownRows[1]);
            youtube->setStreamingState(true);
            youtube->setStatusDuration(std::chrono::milliseconds(36000000 + 5 * 60000 + 7000));
            settle();
            keep("disabled_and_live_looks");
            list.reset();
        }
    }

    std::unique_ptr<QWidget> list;
};

} // namespace rtmp_rows_test
