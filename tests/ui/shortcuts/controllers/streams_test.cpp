/*
 * Presses the keys for the virtual camera and the RTMP broadcast and checks the engine's state and
 * signals, with a local server receiving the streams. Opening and closing a stream take time, so
 * the tests wait for a state before they go on. The fixture closes whatever is still open before
 * the engine is destroyed.
 */
#include "core/core/core.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/broadcast_stream.h"
#include "libcore/settings/rtmp_server_info.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/test_main.h"
#include "tests/ui/shortcuts/controllers/controllers_fixture.h"

#include <QSignalSpy>

#include <csignal>

VZ_USE_TEST_MAIN(controllers_engine);

namespace streams_test {

using core::media::rtmp::IBroadcastStreamState;
namespace sc = ui::shortcuts;

// An upper limit for each wait, not a delay: a wait ends as soon as its condition holds.
constexpr int generousMs = 20000;

class OutputShortcuts : public controllers_fixture::EngineShortcuts
{
protected:
    void SetUp() override
    {
        // A write to a connection whose other end is gone would end the process by default. The
        // server is a local object of the test body and is destroyed before TearDown closes the
        // remaining streams.
        std::signal(SIGPIPE, SIG_IGN);
        EngineShortcuts::SetUp();
        broadcast = root->root->broadcaster();
    }

    void TearDown() override
    {
        for (auto* const stream : broadcast->streams())
            if (stream->state() != IBroadcastStreamState::Closed)
                stream->close();
        // EXPECT lets the base TearDown run even after a timeout; an ASSERT would return before
        // it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return broadcast->state() == IBroadcastStreamState::Closed; }, generousMs));
        EngineShortcuts::TearDown();
    }

    // A stream to the local server, opened and live.
    void openStream(test_support::NginxRtmpServer const& nginx, std::string const& key)
    {
        // The one key fills several fields, and the stop test later asks the server for its
        // publisher by the same string.
        core::media::rtmp::ServerInfo const server(QString::fromStdString(key), QString::fromStdString(key),
                                                   QString::fromStdString(nginx.url("live")),
                                                   QString::fromStdString(key), false, QString(), QString());
        broadcast->addServer(server);
        // Relies on addServer() having appended the new server's stream at the end. Opening only
        // begins here; callers wait for Opened.
        broadcast->streams().back()->open();
    }

    bool broadcastReaches(IBroadcastStreamState state) const
    {
        return QTest::qWaitFor([&] { return broadcast->state() == state; }, generousMs);
    }

    core::media::rtmp::BroadcastManager* broadcast = nullptr;
};

// The signal counts matter beside the state: a press handled three times would end in the same
// state as one handled once.
TEST_F(OutputShortcuts, TheVirtualCameraKeyPausesAndResumesItOncePerPress)
{
    QSignalSpy enabled(root->root.get(), &core::Core::streamingEnabled);
    QSignalSpy disabled(root->root.get(), &core::Core::streamingDisabled);
    ASSERT_TRUE(root->root->isStreamingEnabled());
    EXPECT_TRUE(press(sc::play_pause_driver));
    EXPECT_FALSE(root->root->isStreamingEnabled());
    EXPECT_EQ(disabled.count(), 1);
    press(sc::play_pause_driver);
    EXPECT_TRUE(root->root->isStreamingEnabled());
    EXPECT_EQ(enabled.count(), 1);
}

TEST_F(OutputShortcuts, ThePauseKeyActsOnlyOnALiveBroadcastAndOncePerPress)
{
    test_support::NginxRtmpServer nginx;
    EXPECT_TRUE(press(sc::play_pause_rtmp_streaming));
    EXPECT_TRUE(broadcast->isStreamingEnabled()) << "no broadcast: nothing to pause";

    openStream(nginx, "pause-key");
    ASSERT_TRUE(broadcastReaches(IBroadcastStreamState::Opened));
    // The spies are connected after the broadcast has opened, so they count only what the keys
    // cause.
    QSignalSpy disabled(broadcast, &core::media::rtmp::BroadcastManager::streamingDisabled);
    QSignalSpy enabled(broadcast, &core::media::rtmp::BroadcastManager::streamingEnabled);
    press(sc::play_pause_rtmp_streaming);
    EXPECT_FALSE(broadcast->isStreamingEnabled());
    EXPECT_EQ(disabled.count(), 1);
    press(sc::play_pause_rtmp_streaming);
    EXPECT_TRUE(broadcast->isStreamingEnabled());
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_EQ(broadcast->state(), IBroadcastStreamState::Opened) << "pausing keeps the streams open";
}

TEST_F(OutputShortcuts, TheStopKeyClosesEveryOpenStream)
{
    test_support::NginxRtmpServer nginx;
    openStream(nginx, "first");
    openStream(nginx, "second");
    ASSERT_EQ(broadcast->streams().size(), 2);
    // The broadcast has one state for all its streams, so each stream is asked for its own. An
    // empty list would pass this check, which is why the size is asserted first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* const stream : broadcast->streams())
                if (stream->state() != IBroadcastStreamState::Opened)
                    return false;
            return true;
        },
        generousMs));

    EXPECT_TRUE(press(sc::stop_all_rtmp_streams));
    ASSERT_TRUE(broadcastReaches(IBroadcastStreamState::Closed));
    for (auto* const stream : broadcast->streams())
        EXPECT_EQ(stream->state(), IBroadcastStreamState::Closed);
    // The server must lose both publishers too, so the check doesn't rest on the engine's own
    // report alone.
    EXPECT_TRUE(nginx.waitForPublisherGone("first"));
    EXPECT_TRUE(nginx.waitForPublisherGone("second"));

    // Pressed again with nothing open: nothing to close, nothing reopened.
    press(sc::stop_all_rtmp_streams);
    EXPECT_EQ(broadcast->state(), IBroadcastStreamState::Closed);
}

} // namespace streams_test
