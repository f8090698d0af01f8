/*
 * Drives the video panel with a real pointer against a running engine and checks both the widgets
 * and what the engine does in answer. Each test calls showPanel before it looks for buttons, then
 * opens menus through the fixture, whose helpers return once the popup has closed, so the engine's
 * state can be read straight after. Readers of the camera are simulated by handing pids to the
 * test's driver, while broadcasts go to a local server. The broadcast tests add a teardown that
 * closes their streams before the engine stops.
 */
#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/broadcast_stream.h"
#include "libcore/settings/general.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/snapshots.h"
#include "tests/support/http_servers.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/panel/video_panel_fixture.h"
#include "ui/shortcuts/controllers/core.h"
#include "ui/shortcuts/shortcut.h"
#include "ui/video/fullscreen_button.h"
#include "ui/video/quality_button.h"
#include "ui/video/record_button.h"

#include <QSignalSpy>
#include <QUrl>

#include <csignal>

VZ_USE_TEST_MAIN(interface_application);

namespace video_panel_test {

using core::media::rtmp::IBroadcastStreamState;
using namespace video_panel_fixture;

// An upper limit, not a delay: the waits that use it end as soon as their condition holds.
constexpr int generousMs = 20000;

// The buttons in their order with their gaps, sizes and texts, pictured in both themes.
TEST_F(VideoPanelTest, TheButtonsStandInTheirOrder)
{
    showPanel();
    auto* const stream = streamButton();
    // The search is limited to direct children, so the x positions compared below share the
    // panel's coordinates.
    auto* const record = panel->findChild<ui::video::RecordButton*>(QString(), Qt::FindDirectChildrenOnly);
    auto* const snapshot = snapshotButton();
    auto* const folders = foldersButton();
    auto* const quality = panel->findChild<ui::video::QualityButton*>(QString(), Qt::FindDirectChildrenOnly);
    auto* const fullscreen = panel->findChild<ui::video::FullscreenButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(stream && record && snapshot && folders && quality && fullscreen);
    // Gaps run from one button's right edge to the next one's left: a stream button at 0 and 84
    // wide would put the record button at 95.
    EXPECT_EQ(record->x() - (stream->x() + stream->width()), 11);
    EXPECT_EQ(snapshot->x() - (record->x() + record->width()), 8);
    EXPECT_LT(snapshot->x(), folders->x());
    EXPECT_LT(folders->x(), quality->x());
    EXPECT_LT(quality->x(), fullscreen->x());
    // These are the sizes at 100 %; the pictures test expects the height to grow with the font
    // DPI.
    EXPECT_EQ(stream->height(), 30);
    EXPECT_GE(stream->width(), 84);
    EXPECT_EQ(snapshot->height(), 30);
    EXPECT_GE(snapshot->width(), 30);
    EXPECT_EQ(folders->size(), QSize(30, 30));
    EXPECT_TRUE(snapshot->text().isEmpty()) << "no caption in the lite layout";
    EXPECT_TRUE(panel->config().lite);

    auto* const themes = application->themeManager();
    for (QString const theme : {QStringLiteral("night"), QStringLiteral("day")}) {
        themes->load(QStringLiteral(":/themes/standard-%1.json").arg(theme));
        QTest::qWait(200);
        // showPanel gave the panel the colour of the theme loaded then, so the new theme's colour
        // is handed over here before the picture is taken.
        panel->setColor(themes->currentTheme()->backgroundMiddle());
        QTest::qWait(100);
        test_support::keepWidgetPicture(*panel, QStringLiteral("video_panel_%1").arg(theme));
    }
    themes->load(QStringLiteral(":/themes/standard-night.json"));
}

// With captions (the regular layout's tool bar) the snapshot button reads "Snapshot".
TEST_F(VideoPanelTest, CaptionsNameTheSnapshotButton)
{
    showPanel(true);
    ASSERT_TRUE(snapshotButton());
    EXPECT_EQ(snapshotButton()->text(), QStringLiteral("Snapshot"));
    test_support::keepWidgetPicture(*panel, QStringLiteral("video_panel_captions"));
}

// No reader and no broadcast: the menu says so and offers the help page, which the desktop's opener gets.
TEST_F(VideoPanelTest, TheStreamMenuWithoutReadersOffersHelp)
{
    test_support::FakeBrowser browser;
    // A known address lets the test check how the opened help page begins. It lives in the global
    // settings, so it is cleared again at the end.
    core::settings::globalSettings()->general()->setSite(core::settings::General::Site::WebSite,
                                                         QStringLiteral("https://www.example.org"));
    showPanel();
    auto const entries = openStreamMenu(choosing(QStringLiteral("Need help?")), QStringLiteral("stream_menu_idle"));
    // The fixture leaves separators out, so the menu's four entries give three texts here.
    ASSERT_EQ(textsOf(entries),
              (QStringList{QStringLiteral("Pause driver streams"),
                           QStringLiteral("No apps are currently using Vezmora"), QStringLiteral("Need help?")}));
    EXPECT_TRUE(entries[0].enabled);
    EXPECT_FALSE(entries[1].enabled);
    ASSERT_TRUE(waitUntil([&] { return !browser.opened().isEmpty(); }));
    EXPECT_TRUE(browser.opened().first().startsWith(QStringLiteral("https://www.example.org/applications")))
        << browser.opened().first().toStdString();
    core::settings::globalSettings()->general()->setSite(core::settings::General::Site::WebSite, QString());
}

// The menu pauses the virtual camera's output and resumes it; the shortcut controller's key does the same, once
// per press, since the panel does not bind the stream keys a second time.
TEST_F(VideoPanelTest, TheDriverIsPausedAndResumedOncePerAction)
{
    showPanel();
    ASSERT_TRUE(core()->engine()->isStreamingEnabled());
    openStreamMenu(choosing(QStringLiteral("Pause driver streams")));
    EXPECT_FALSE(core()->engine()->isStreamingEnabled());
    // The entries are read before the choice is made, so this list shows the paused state although
    // streaming is on again by the time it is checked.
    auto const paused =
        openStreamMenu(choosing(QStringLiteral("Resume driver streams")), QStringLiteral("stream_menu_driver_paused"));
    EXPECT_EQ(paused.first().text, QStringLiteral("Resume driver streams"));
    EXPECT_TRUE(core()->engine()->isStreamingEnabled());

    ui::shortcuts::AppShortcutManager* const keys = shortcuts();
    // trigger returns false when nothing takes the key, which shows that the panel has not bound
    // it.
    for (auto const shortcut : {ui::shortcuts::play_pause_driver, ui::shortcuts::stop_all_rtmp_streams,
                                ui::shortcuts::play_pause_rtmp_streaming})
        EXPECT_FALSE(keys->trigger(shortcut, 0)) << "the panel is no consumer of the stream keys";
    EXPECT_TRUE(core()->engine()->isStreamingEnabled());
    {
        // The controller carries the key out queued, once the event loop turns.
        ui::shortcuts::controllers::Core controllers(core(), keys);
        // With the controller alive the key has a taker and trigger returns true. A second binding
        // in the panel would switch streaming off and straight on again, and the check after the
        // wait would fail.
        EXPECT_TRUE(keys->trigger(ui::shortcuts::play_pause_driver, 0));
        QTest::qWait(50);
        EXPECT_FALSE(core()->engine()->isStreamingEnabled()) << "toggled once, not twice";
        keys->trigger(ui::shortcuts::play_pause_driver, 0);
        QTest::qWait(50);
        EXPECT_TRUE(core()->engine()->isStreamingEnabled());
    }
}

// A reader of the camera is listed by its process's name; one that ends while the menu is open is chosen without
// harm.
TEST_F(VideoPanelTest, AReaderIsListedByItsNameAndMayEndMidMenu)
{
    QProcess reader;
    // Any living process will do as a reader, since the driver is given just a pid and the menu
    // looks up the name.
    reader.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(reader.waitForStarted());
    int const pid = int(reader.processId());
    root->driver->setClients({pid});
    // The engine learns of the reader with a delay; a menu opened too early would still say that
    // no app uses the camera.
    ASSERT_TRUE(waitUntil([&] { return !core()->engine()->clientsInfo().empty(); }));
    showPanel();

    auto const listed = openStreamMenu(
        [&](QMenu* menu) {
            reader.kill();
            // Reaps the process, so its pid is really gone when the entry is chosen. The open menu
            // keeps the text it was built with and can still be searched for "sleep".
            reader.waitForFinished();
            QTest::qWait(100);
            EXPECT_TRUE(choose(menu, QStringLiteral("sleep")));
        },
        QStringLiteral("stream_menu_reader"));
    // The reader has no known size or rate, so its entry is the bare name. With a reader present,
    // the notice and the help entry are left out.
    EXPECT_EQ(textsOf(listed), (QStringList{QStringLiteral("Pause driver streams"), QStringLiteral("sleep")}));

    // The driver still reports the ended reader: its name is gone with its process.
    auto const stale = openStreamMenu(dismiss);
    EXPECT_EQ(textsOf(stale), (QStringList{QStringLiteral("Pause driver streams"), QStringLiteral("Unknown process")}));
    root->driver->setClients({});
    ASSERT_TRUE(waitUntil([&] { return core()->engine()->clientsInfo().empty(); }));
    auto const none = openStreamMenu(dismiss);
    // Back to pausing the driver, the notice and the help entry.
    EXPECT_EQ(none.size(), 3);
}

// The stream button's own click opens no menu and changes no stream: it waits for the streaming setup's dialog.
TEST_F(VideoPanelTest, TheStreamButtonsClickChangesNothingYet)
{
    showPanel();
    auto* const stream = streamButton();
    ASSERT_TRUE(stream);
    ASSERT_TRUE(clickAt(stream->mapToGlobal(stream->rect().center())));
    // A fixed wait, because there is no event to wait for when nothing is supposed to happen.
    QTest::qWait(300);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(core()->engine()->isStreamingEnabled());
    EXPECT_TRUE(core()->engine()->broadcaster()->streams().isEmpty());
}

// The snapshot button and its shortcut ask the engine for a snapshot and tell the host.
TEST_F(VideoPanelTest, TheSnapshotButtonAndItsKeyTakeASnapshot)
{
    showPanel();
    QSignalSpy clicked(panel.get(), &ui::video::VideoPanel::snapshotButtonClicked);
    auto* const snapshot = snapshotButton();
    ASSERT_TRUE(snapshot);
    ASSERT_TRUE(clickAt(snapshot->mapToGlobal(snapshot->rect().center())));
    // The click travels through the X server and has to be awaited. The shortcut below is
    // triggered directly, so its signal is counted at once and the total is two.
    ASSERT_TRUE(waitUntil([&] { return clicked.count() == 1; }));
    EXPECT_TRUE(shortcuts()->trigger(ui::shortcuts::take_snapshot, 0));
    EXPECT_EQ(clicked.count(), 2);
}

// The folders menu opens the recordings and the snapshots folders as local files.
TEST_F(VideoPanelTest, TheFoldersMenuOpensTheFolders)
{
    test_support::FakeBrowser browser;
    showPanel();
    auto const entries = openMenu(foldersButton(), 1, choosing(QStringLiteral("Open recordings folder")),
                                  QStringLiteral("video_panel_folders_menu"));
    EXPECT_EQ(textsOf(entries),
              (QStringList{QStringLiteral("Open recordings folder"), QStringLiteral("Open screenshots folder")}));
    ASSERT_TRUE(waitUntil([&] { return browser.opened().size() == 1; }));
    // The opener receives a URL, which is turned back into a path before it is compared with the
    // engine's own setting.
    EXPECT_EQ(QUrl(browser.opened().first()).toLocalFile(), core()->engine()->settings()->recordings()->folder());

    openMenu(foldersButton(), 1, choosing(QStringLiteral("Open screenshots folder")));
    ASSERT_TRUE(waitUntil([&] { return browser.opened().size() == 2; }));
    EXPECT_EQ(QUrl(browser.opened().last()).toLocalFile(), core()->engine()->settings()->snapshots()->folder());
}

// Adds the engine's broadcaster to the panel fixture and makes sure that no stream is left running
// when a test ends, even one that an assertion cut short.
class VideoPanelBroadcast : public VideoPanelTest
{
protected:
    void SetUp() override
    {
        // Writing to a socket whose other end has closed raises SIGPIPE, which by default ends the
        // process. Ignored before the engine starts, it becomes an ordinary write error.
        std::signal(SIGPIPE, SIG_IGN);
        VideoPanelTest::SetUp();
        broadcast = core()->engine()->broadcaster();
    }

    void TearDown() override
    {
        // Runs while the engine still exists, since the base class's TearDown stops it. Streams
        // that are already closed are skipped, and the wait lets the closing finish before the
        // engine goes.
        for (auto* const stream : broadcast->streams())
            if (stream->state() != IBroadcastStreamState::Closed)
                stream->close();
        QTest::qWaitFor([&] { return broadcast->state() == IBroadcastStreamState::Closed; }, generousMs);
        VideoPanelTest::TearDown();
    }

    // Borrowed from the engine and never deleted here; it must not be used once the base TearDown
    // has run.
    core::media::rtmp::BroadcastManager* broadcast = nullptr;
};

// A live broadcast to a local nginx-rtmp: the menu holds it and lets it go on, and stops it.
TEST_F(VideoPanelBroadcast, TheMenuHoldsAndStopsALiveBroadcast)
{
    test_support::NginxRtmpServer nginx;
    showPanel();
    // The name given here is the one that waitForPublisherGone looks for on the server at the end.
    core::media::rtmp::ServerInfo const server(QStringLiteral("panel"), QStringLiteral("panel"),
                                               QString::fromStdString(nginx.url("live")), QStringLiteral("panel"),
                                               false, QString(), QString());
    broadcast->addServer(server);
    // The server just added is the last in the list, so back() is its stream.
    broadcast->streams().back()->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return broadcast->state() == IBroadcastStreamState::Opened; }, generousMs));
    QTest::qWait(200);
    test_support::keepWidgetPicture(*panel, QStringLiteral("video_panel_streaming"));

    auto const live =
        openStreamMenu(choosing(QStringLiteral("Pause RTMP streams")), QStringLiteral("stream_menu_broadcasting"));
    // No reader is connected, yet the notice and the help entry are missing: a running broadcast
    // is enough to leave them out.
    EXPECT_EQ(textsOf(live), (QStringList{QStringLiteral("Stop all streams"), QStringLiteral("Pause RTMP streams"),
                                          QStringLiteral("Pause driver streams")}));
    // Pausing clears the broadcaster's enabled flag and leaves the connection open, so resuming
    // needs no new connection.
    EXPECT_FALSE(broadcast->isStreamingEnabled());
    EXPECT_EQ(broadcast->state(), IBroadcastStreamState::Opened) << "held, not closed";

    auto const held = openStreamMenu(choosing(QStringLiteral("Resume RTMP streams")));
    EXPECT_TRUE(textsOf(held).contains(QStringLiteral("Resume RTMP streams")));
    EXPECT_TRUE(broadcast->isStreamingEnabled());

    openStreamMenu(choosing(QStringLiteral("Stop all streams")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return broadcast->state() == IBroadcastStreamState::Closed; }, generousMs));
    // Checks the server's side as well: the engine may report Closed, but the publisher must also
    // have left.
    EXPECT_TRUE(nginx.waitForPublisherGone("panel"));
    auto const after = openStreamMenu(dismiss);
    EXPECT_FALSE(textsOf(after).contains(QStringLiteral("Stop all streams")));
}

// A stream that never opens (its server takes the connection and never answers, so it tries until the 5 s
// time-out) is stopped from the menu while it tries.
TEST_F(VideoPanelBroadcast, AStreamThatNeverOpensIsStoppedWhileItTries)
{
    showPanel();
    test_support::SilentServer silent;
    core::media::rtmp::ServerInfo const server(QStringLiteral("void"), QStringLiteral("void"),
                                               QStringLiteral("rtmp://127.0.0.1:%1/live").arg(silent.port()),
                                               QStringLiteral("void"), false, QString(), QString());
    broadcast->addServer(server);
    broadcast->streams().back()->open();
    // Makes sure the stream is still connecting. An open or closed one would turn this into a
    // different test.
    ASSERT_EQ(broadcast->streams().back()->state(), IBroadcastStreamState::Opening);
    // The menu is chosen from after about 200 ms, well inside the 5 s in which the stream keeps
    // trying.
    auto const trying = openStreamMenu(choosing(QStringLiteral("Stop all streams")));
    EXPECT_TRUE(textsOf(trying).contains(QStringLiteral("Stop all streams")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return broadcast->state() == IBroadcastStreamState::Closed; }, generousMs));
    auto const after = openStreamMenu(dismiss);
    // Pausing the driver, the notice and the help entry remain; an entry for stopping streams
    // would make four.
    EXPECT_EQ(after.size(), 3) << "nothing left to stop";
}

} // namespace video_panel_test
