// The information panel's alert on a real broadcast: the engine root broadcasts a test pattern to nginx, whose
// worker is stopped until the queue passes its limit and then resumed; the alert button goes through each state,
// with its balloon text, and back.

#include "core/core/core.h"
#include "core/core/sample_sender.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/broadcast_stream.h"
#include "core/media/rtmp/sample_stealer.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "libcore/video/interfaces/i_core.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/mac/cocoa_tooltiped_view.h"
#include "ui/main/info_panel_presenter.h"
#include "ui/main/info_panel_view.h"

#include "tests/core/media/rtmp/pattern_feed.h"
#include "tests/support/eventually.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/test_main.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/main/header/header_fixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <signal.h>
#include <sys/types.h>

VZ_USE_TEST_MAIN(header_application);

namespace header_tests {

using core::media::rtmp::BroadcastingStatus;
using core::media::rtmp::BroadcastManager;
using core::media::rtmp::IBroadcastStreamState;
using namespace std::chrono_literals;

// The nginx of the fixture stopped as a whole (it runs as one process), and always let go on again.
class StoppedServer
{
public:
    // Takes the pid from nginx.pid, which lies beside the record folder. If the file is absent or
    // unreadable, m_pid stays 0 and no signal goes out; the guard matters because kill with pid 0
    // would stop the test's own process group.
    explicit StoppedServer(test_support::NginxRtmpServer const& nginx)
    {
        std::ifstream file(nginx.recordFolder().parent_path() / "nginx.pid");
        file >> m_pid;
        if (m_pid > 0)
            ::kill(m_pid, SIGSTOP);
    }
    // Resuming here means a failed ASSERT, which returns from the test at once, still lets the
    // server run on.
    ~StoppedServer() { resume(); }
    void resume()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        // Forgetting the pid makes a second call do nothing, so an explicit resume followed by the
        // destructor sends SIGCONT once.
        m_pid = 0;
    }
    // Tells that a pid was read and not yet resumed; the result of kill is not looked at.
    bool stopped() const { return m_pid > 0; }

private:
    pid_t m_pid = 0;
};

class InfoPanelAlert : public HeaderWidgets
{
protected:
    void SetUp() override
    {
        HeaderWidgets::SetUp();
        // As in the program: a write to a server that went away fails instead of ending the process.
        std::signal(SIGPIPE, SIG_IGN);
        root = std::make_unique<test_support::FacadedRoot>();
        root->root->enableStreaming(false);
        // Connects the feed to the broadcast: samples given to sender reach the manager through
        // this stealer.
        sender.registerStealer(manager()->getSampleStealer());
        // The size is enabled in the settings before it is selected; the pattern feed later takes
        // its frame size from this choice.
        root->root->settings()->video()->setResolutionEnabled(core::video::resolution::Type::P240, true);
        root->video()->setResolutionType(core::video::resolution::Type::P240);
    }
    void TearDown() override
    {
        // Must come before root.reset(): manager() goes through root, and sender is a member that
        // outlives the root.
        sender.unregisterStealer(manager()->getSampleStealer());
        root->root->settings()->rtmp()->unlock();
        root->root->settings()->rtmp()->setServers({});
        root.reset();
        HeaderWidgets::TearDown();
    }
    BroadcastManager* manager() const { return root->root->broadcaster(); }

    std::unique_ptr<test_support::FacadedRoot> root;
    core::SampleSender sender;
};

// Collects one record per queue signal while the server is stopped and resumed, and checks the
// records only after the stream has closed.
TEST_F(InfoPanelAlert, GoesThroughEachStateAsTheServerStopsReadingAndBackWhenItResumes)
{
    ui::main::InfoPanelView view(application->themeManager()->vezmoraDarkTheme(), nullptr);
    ui::main::InfoPanelPresenter presenter(&view, &root->facades);
    EXPECT_EQ(view.getCurrentState(), 0);

    struct Seen
    {
        BroadcastingStatus status;
        int state;
        QString tooltip;
    };
    std::vector<Seen> seen;
    // After the presenter's own handling, which was connected first.
    QObject::connect(manager(), &BroadcastManager::broadcastQueueStateChanged, [&](BroadcastingStatus status) {
        // The view is read inside the signal, so each status is paired with what the panel showed
        // at that moment rather than at the end.
        seen.push_back({status, view.getCurrentState(), view.getAlertBalloonWidget()->tooltipMessage()});
    });

    test_support::NginxRtmpServer nginx;
    manager()->addServer(core::media::rtmp::ServerInfo(QStringLiteral("alert"), QStringLiteral("Alert"),
                                                       QString::fromStdString(nginx.url()), QStringLiteral("alert-key"),
                                                       false, QString(), QString()));
    // Stays null unless a stream carries the uid given to addServer above; the ASSERT then ends
    // the test before the pointer is used.
    core::media::rtmp::IBroadcastStream* stream = nullptr;
    for (core::media::rtmp::IBroadcastStream* const candidate : manager()->streams())
        if (candidate->info().uid == QLatin1String("alert"))
            stream = candidate;
    ASSERT_NE(stream, nullptr);
    stream->open();
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return manager()->state() == IBroadcastStreamState::Opened; }));

    broadcast_tests::PatternFeed feed(sender, true, root->video()->frameSize());
    // A second of normal sending first, so the server is stopped in the middle of a running
    // broadcast.
    feed.run(1000ms);
    {
        StoppedServer stopped(nginx);
        ASSERT_TRUE(stopped.stopped());
        // The loop ends at Critical or after 35 seconds, whichever is first, and the ASSERT after
        // it tells the two apart. Each pass feeds for 100 ms and then runs the event loop once, so
        // queued work on this thread gets its turn.
        auto const deadline = std::chrono::steady_clock::now() + 35s;
        while (manager()->broadcastQueueState() != BroadcastingStatus::Critical &&
               std::chrono::steady_clock::now() < deadline) {
            feed.run(100ms);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(manager()->broadcastQueueState(), BroadcastingStatus::Critical);
    }
    // The guard's scope has just ended, so the server reads again, and the loop no longer feeds
    // the queue; it has up to 20 seconds to drain to Normal.
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return manager()->broadcastQueueState() == BroadcastingStatus::Normal; }, 20000));
    stream->close();
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return manager()->state() == IBroadcastStreamState::Closed; }, 10000));

    QString const reaching = QStringLiteral("RTMP buffer is reaching the\nthreshold value. Try reducing\nthe "
                                            "resolution, FPS or video bitrate.");
    QString const exceeded = QStringLiteral("RTMP buffer has exceeded the\nthreshold value. Try reducing\nthe "
                                            "resolution, FPS or video bitrate.");
    // Up through each state to the pause, then down again as the queue drains, ending normal.
    ASSERT_GE(seen.size(), 4u);
    // Only the way up has a fixed order. With at least four records the first three and the last
    // are distinct entries; what comes between them may vary in number and is checked by the loop
    // below.
    EXPECT_EQ(seen[0].status, BroadcastingStatus::Warning);
    EXPECT_EQ(seen[1].status, BroadcastingStatus::Alarm);
    EXPECT_EQ(seen[2].status, BroadcastingStatus::Critical);
    EXPECT_EQ(seen.back().status, BroadcastingStatus::Normal);
    // Goes over every record, so the states passed on the way down must show the same number and
    // text as on the way up.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        switch (seen[i].status) {
        case BroadcastingStatus::Normal:
            EXPECT_EQ(seen[i].state, 0) << i;
            EXPECT_TRUE(seen[i].tooltip.isEmpty()) << i;
            break;
        case BroadcastingStatus::Alarm:
            EXPECT_EQ(seen[i].state, 1) << i;
            EXPECT_EQ(seen[i].tooltip, exceeded) << i;
            break;
        // Both statuses share state 2 and the "reaching" text; only Alarm, which comes between
        // them, has state 1 and the "exceeded" text.
        case BroadcastingStatus::Warning:
        case BroadcastingStatus::Critical:
            EXPECT_EQ(seen[i].state, 2) << i;
            EXPECT_EQ(seen[i].tooltip, reaching) << i;
            break;
        }
    }
    EXPECT_EQ(view.getCurrentState(), 0);
}

} // namespace header_tests
