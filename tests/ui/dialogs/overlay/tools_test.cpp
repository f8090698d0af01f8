// The tools window: its live figures, its title, the streaming panel's two pages and rows streaming to nginx, and
// its place on the screen.

#include "tests/support/nginx_rtmp.h"
#include "tests/ui/dialogs/overlay/tools_fixture.h"

#include "core/facade/audio.h"
#include "core/facade/telemetry.h"
#include "libcore/data_storing/app_settings_object.h"
#include "ui/dialogs/rtmp_connect/server_item_base.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <cstdint>
#include <limits>

namespace overlay_tools_test {

using ui::dialogs::overlay::Header;
using ui::dialogs::overlay::TelemetryBar;

TEST(ToolsTelemetryBar, MemoryIsShownInTheLargestUnitThatKeepsAWholeNumber)
{
    struct Case
    {
        std::uint64_t bytes;
        char const* shown;
    };
    // Each unit is 1024 of the one before and the rest is cut off, not rounded: one byte short of
    // 1 MB stays at 1023KB. The largest count, 2^64 - 1, divided by 2^40 gives 2^24 - 1, which is
    // 16777215TB.
    Case const cases[] = {
        {0, "0B"},
        {1023, "1023B"},
        {1024, "1KB"},
        {1536, "1KB"}, // the fraction is dropped
        {1024 * 1024 - 1, "1023KB"},
        {1024 * 1024, "1MB"},
        {std::uint64_t(3) << 30, "3GB"},
        {std::uint64_t(1) << 40, "1TB"},
        {std::uint64_t(1) << 50, "1024TB"}, // no unit beyond TB
        {std::numeric_limits<std::uint64_t>::max(), "16777215TB"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(TelemetryBar::memoryText(c.bytes), QLatin1String(c.shown)) << c.bytes;
}

class ToolsWindow : public ToolsFixture
{
};

TEST_F(ToolsWindow, IsBuiltHiddenWithTheLiveFiguresFollowingTheEngine)
{
    Tools* const window = made();
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(root->facades.telemetry().isSampling()) << "the bar starts the sampling as it is made";
    QStringList const texts = window->header()->telemetryBar()->texts();
    // The checks below index the list in the fixed order FPS, CPU, RAM, RES, so a wrong size has
    // to end the test here.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("FPS "))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("CPU ")) && texts[1].endsWith(QLatin1Char('%')));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("RAM ")) && texts[2].endsWith(QLatin1Char('B')));
    // The expected size comes from the settings, so the test does not depend on which resolution
    // the engine starts with.
    QSize const size = core::video::resolution::size(root->facades.settings().resolution());
    EXPECT_EQ(texts[3], QStringLiteral("RES %1X%2").arg(size.width()).arg(size.height()));

    // A memory figure of the process, in whole units.
    QString const ram = texts[2].mid(4);
    // The four characters of "RAM " are cut off before the unit is looked at. Bytes, KB or TB
    // would be implausible for this process.
    EXPECT_TRUE(ram.endsWith(QStringLiteral("MB")) || ram.endsWith(QStringLiteral("GB"))) << ram.toStdString();

    // The resolution is enabled in the video settings before it is chosen, and the choice must be
    // reported as taken before the bar is watched for it.
    root->root->settings()->video()->setResolutionEnabled(core::video::resolution::Type::P360, true);
    ASSERT_TRUE(root->facades.settings().setResolution(core::video::resolution::Type::P360));
    EXPECT_TRUE(
        waitFor([&] { return window->header()->telemetryBar()->texts().at(3) == QStringLiteral("RES 640X360"); }));
}

TEST_F(ToolsWindow, TheTitleSaysStreamingBeforeRecording)
{
    struct Case
    {
        bool streaming;
        bool recording;
        char const* title;
    };
    Case const cases[] = {
        {false, false, "Vezmora"},
        {false, true, "Recording"},
        {true, false, "Streaming"},
        {true, true, "Streaming"},
    };
    // One header goes through the whole table, so each row also tests the change from the state
    // the row before it left.
    Header* const header = made()->header();
    for (Case const& c : cases) {
        // The slots are called directly, so no broadcast or recording has to run. Both are set in
        // each row, which leaves nothing over from the last one.
        header->onStreamingStateChanged(c.streaming);
        header->onRecordingStateChanged(c.recording);
        EXPECT_EQ(header->title(), QLatin1String(c.title)) << c.streaming << " " << c.recording;
    }
}

TEST_F(ToolsWindow, TheStreamButtonOpensAndClosesThePanel)
{
    Tools* const window = made();
    window->showTools();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* const stream = window->tabs()->streamButton();
    EXPECT_EQ(stream->caption(), QStringLiteral("Stream"));
    EXPECT_TRUE(panel()->isHidden());
    // Measured once the window is exposed and the panel is still hidden, as the base for the
    // growth check.
    int const closedHeight = window->height();

    click(stream);
    EXPECT_FALSE(panel()->isHidden());
    // The hover lock goes with the panel: set while it is open and released when it closes.
    EXPECT_TRUE(stream->isHoverLocked());
    EXPECT_GT(window->height(), closedHeight) << "the window grows with the panel";

    click(stream);
    EXPECT_TRUE(panel()->isHidden());
    EXPECT_FALSE(stream->isHoverLocked());
}

TEST_F(ToolsWindow, TheMessagePanelShowsUntilADestinationCanBeStreamedTo)
{
    // The returned pointer is not needed, but the call is: panel() and visibleRows() go through
    // the window it stores. The window is never shown here; the rows can still be counted because
    // isHidden() does not turn true just because a parent window is hidden.
    made();
    EXPECT_TRUE(panel()->isShowingMessage()) << "no service is signed in and no server is stored";
    EXPECT_TRUE(panel()->message()->text().startsWith(QStringLiteral("You are not logged in.")));
    EXPECT_TRUE(visibleRows().empty());

    // A stored server is enough to bring up its row. The test ticks no row, so the address and key
    // only fill the entry.
    ASSERT_TRUE(servers().setServers(
        {server(QStringLiteral("a"), QStringLiteral("Studio"), "rtmp://127.0.0.1/live", QStringLiteral("k"))}));
    ASSERT_TRUE(waitFor([&] { return !panel()->isShowingMessage(); }));
    ASSERT_EQ(visibleRows().size(), 1u);
    EXPECT_EQ(visibleRows()[0]->name(), QStringLiteral("Studio"));

    rtmp().setYoutubeToken(QStringLiteral("TOOLS-TOKEN"));
    ASSERT_TRUE(waitFor([&] { return visibleRows().size() == 2u; }));
    // The new row goes in front, so Studio moves from index 0 to index 1.
    EXPECT_EQ(visibleRows()[0]->name(), QStringLiteral("YouTube Live")) << "the services' rows come first";

    ASSERT_TRUE(servers().setServers({}));
    // The YouTube row is still there, so losing the last server must not bring the message back.
    ASSERT_TRUE(waitFor([&] { return visibleRows().size() == 1u; }));
    EXPECT_FALSE(panel()->isShowingMessage());
    // An empty token means signed out. With the servers already cleared, this takes away the last
    // destination.
    rtmp().setYoutubeToken(QString());
    EXPECT_TRUE(waitFor([&] { return panel()->isShowingMessage(); })) << "signed out, nothing is left";
}

TEST_F(ToolsWindow, TwoRowsStreamToNginxAndThePanelStreamsUntilBothClose)
{
    test_support::NginxRtmpServer nginx;
    // A named local keeps the feed alive until the test ends; it is destroyed before the nginx
    // server declared above it.
    BroadcastFeed const feed(*root->root);
    // Each row has its own key, so the waits on the server's log can tell the two publishers
    // apart.
    ASSERT_TRUE(servers().setServers(
        {server(QStringLiteral("studio"), QStringLiteral("Studio"), nginx.url("live"), QStringLiteral("tools-key-1")),
         server(QStringLiteral("backup"), QStringLiteral("Backup"), nginx.url("live2"),
                QStringLiteral("tools-key-2"))}));
    Tools* const window = made();
    window->showTools();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    click(window->tabs()->streamButton());
    // These pointers are used to the end of the test, so the stored servers must not be changed
    // after this line, as that could replace the rows.
    std::vector<StreamingWidget*> const rows = visibleRows();
    ASSERT_EQ(rows.size(), 2u);

    clickCheckBox(rows[0]);
    EXPECT_TRUE(rows[0]->isHighlighted());
    EXPECT_TRUE(rows[0]->isChecked());
    // Checked straight after the click: the row has to show the attempt before the connection is
    // up.
    EXPECT_EQ(rows[0]->statusText(), QStringLiteral("Connecting..."));
    // The prefix fits the running times 00:00:00 to 00:00:09, so the check does not hang on one
    // exact second.
    ASSERT_TRUE(waitFor([&] { return rows[0]->statusText().startsWith(QStringLiteral("00:00:0")); }, 20000))
        << nginx.errorLog();
    EXPECT_TRUE(rows[0]->isCheckBoxEnabled());
    EXPECT_TRUE(panel()->isStreaming());
    EXPECT_EQ(window->header()->title(), QStringLiteral("Streaming"));
    EXPECT_TRUE(waitFor([&] { return window->tabs()->streamButton()->caption().startsWith(QStringLiteral("00:00:")); }))
        << "the stream button shows the running time";
    // The running time is only the program's own view; the key in nginx's log shows that the
    // stream reached the server.
    ASSERT_TRUE(nginx.waitForLog("tools-key-1", 10000)) << nginx.errorLog();

    clickCheckBox(rows[1]);
    ASSERT_TRUE(waitFor([&] { return rows[1]->statusText().startsWith(QStringLiteral("00:00:0")); }, 20000))
        << nginx.errorLog();

    // One of the two closes: the panel still streams.
    clickCheckBox(rows[0]);
    // The box is unticked at once, while the stream takes time to close, so the row's end is
    // waited for separately.
    EXPECT_FALSE(rows[0]->isChecked());
    ASSERT_TRUE(waitFor([&] { return !rows[0]->isStreaming() && rows[0]->statusText().isEmpty(); }, 20000));
    EXPECT_FALSE(rows[0]->isHighlighted());
    EXPECT_TRUE(panel()->isStreaming());
    EXPECT_EQ(window->header()->title(), QStringLiteral("Streaming"));
    // The server must see the first publisher leave while the second is still streaming.
    EXPECT_TRUE(nginx.waitForPublisherGone("tools-key-1")) << nginx.errorLog();

    clickCheckBox(rows[1]);
    // The second row was the last one, so the panel stops, and the title and the button's caption
    // go back to their idle texts.
    ASSERT_TRUE(waitFor([&] { return !panel()->isStreaming(); }, 20000));
    EXPECT_EQ(window->header()->title(), QStringLiteral("Vezmora"));
    EXPECT_EQ(window->tabs()->streamButton()->caption(), QStringLiteral("Stream"));
    EXPECT_TRUE(nginx.waitForPublisherGone("tools-key-2")) << nginx.errorLog();
}

TEST_F(ToolsWindow, TheSoundButtonMutesAndUnmutesTheMixAndTheRecordButtonRecords)
{
    Tools* const window = made();
    window->showTools();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    core::facade::Audio& audio = root->facades.audio();
    // Sets a known starting state: with the mix already muted, the click below would unmute it.
    audio.setMixMuted(false);
    auto* const sound = window->tabs()->soundButton();
    ASSERT_TRUE(waitFor([&] { return sound->caption() == QStringLiteral("Mute"); }));
    click(sound);
    EXPECT_TRUE(audio.isMixMuted());
    EXPECT_EQ(sound->caption(), QStringLiteral("Unmute"));
    // This change comes through the facade and not the button, so the caption is waited for
    // instead of read at once.
    audio.setMixMuted(false);
    EXPECT_TRUE(waitFor([&] { return sound->caption() == QStringLiteral("Mute"); })) << "it follows a change elsewhere";

    auto* const record = window->tabs()->recordButton();
    EXPECT_EQ(record->caption(), QStringLiteral("Record"));
    click(record);
    // Only "not stopped" can be asked for here, since the recorder may still be starting; the
    // Recording state is waited for below.
    EXPECT_NE(outputs().recordingState(), core::facade::RecordingState::Stopped);
    EXPECT_TRUE(record->caption().startsWith(QStringLiteral("00:00:0"))) << record->caption().toStdString();
    ASSERT_TRUE(waitFor([&] { return outputs().recordingState() == core::facade::RecordingState::Recording; }, 20000));
    // The recorder's states reach the window queued.
    EXPECT_TRUE(waitFor([&] { return window->header()->title() == QStringLiteral("Recording"); }));
    // The same button stops the recording. Its caption changes back at once, while the recorder
    // needs time to reach Stopped.
    click(record);
    EXPECT_EQ(record->caption(), QStringLiteral("Record"));
    ASSERT_TRUE(waitFor([&] { return outputs().recordingState() == core::facade::RecordingState::Stopped; }, 20000));
    EXPECT_TRUE(waitFor([&] { return window->header()->title() == QStringLiteral("Vezmora"); }))
        << window->header()->title().toStdString();
}

// The settings object "overlay" written by another version: a position that is no point.
class ForeignOverlayPosition : public core::AppSettingsObject
{
public:
    explicit ForeignOverlayPosition(QVariant const& value)
    {
        // Selects the "overlay" group first, so that the value set next lands where the tools
        // window looks for its position.
        initFromRoot(QStringLiteral("overlay"));
        setValue(QStringLiteral("position"), value);
    }
    // The constructor has already written the one value this class is for, so loading and saving
    // have nothing to do.
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

TEST_F(ToolsWindow, ItsPlaceIsKeptAndBroughtBackOntoTheScreen)
{
    QRect const screen = QGuiApplication::primaryScreen()->geometry();
    {
        // Written and gone again before the window is built, so the window meets the bad value as
        // it would at a program start.
        ForeignOverlayPosition const stored(QStringLiteral("not a point"));
    }
    Tools* window = made();
    window->showTools();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The default puts the window's top left corner, not its centre, in the middle of the screen:
    // (960, 540) on a 1920 x 1080 screen.
    EXPECT_EQ(window->pos(), QPoint(screen.width() / 2, screen.height() / 2)) << "a value of another type is not used";

    // Dragged with the left button by the header; the release stores the place.
    QPoint const from = window->header()->mapTo(window, QPoint(20, 10));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    // Built by hand so that the event carries the held left button. Its local point stays where
    // the press was and only the global point moves by (-100, -50), so the window has to follow
    // the global position.
    QMouseEvent move(QEvent::MouseMove, from, window->mapToGlobal(from) + QPoint(-100, -50), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    // Read before the release, to show that the window moves during the drag and not only when the
    // button is let go.
    QPoint const dropped = window->pos();
    // The window has moved by now, so the release point is worked out again from the global
    // position.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(move.globalPos()));
    // On a 1920 x 1080 screen this is (860, 490): the default corner shifted by the drag.
    EXPECT_EQ(dropped, QPoint(screen.width() / 2 - 100, screen.height() / 2 - 50));
    window->hideTools();

    // The old window must go first: made() builds the new one before it drops the one it replaces,
    // and two would exist at once. The place can then only come from what was stored.
    tools.reset();
    window = made();
    window->showTools();
    EXPECT_EQ(window->pos(), dropped) << "the next window opens where the last one was left";

    // Off every screen: back to the middle of the default one.
    window->move(screen.right() + 5000, screen.bottom() + 5000);
    // Called directly, in place of a real change of the desktop.
    window->checkDesktopResized();
    EXPECT_TRUE(screen.intersects(window->frameGeometry()));
    // Unlike the default place, this one centres the window itself: its middle, not its corner,
    // lies on the middle of the screen.
    EXPECT_EQ(window->geometry().center(), screen.center());
}

} // namespace overlay_tools_test
