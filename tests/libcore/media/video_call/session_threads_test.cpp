// The video-call session torn down while its transport calls back from its own thread and the sender's thread
// hands it frames: no callback reaches the session after the tear-down or after its end, and the signals the
// transport's thread left queued are not delivered to a session that is gone. Over a plug-in of the test's own
// that calls back as fast as it can (calling_back_plugin.cpp).

#include "libcore/im/message.h"
#include "libcore/media/p2p/channel/transport.h"
#include "libcore/network/webSocket/i_channel_client.h"
#include "libcore/network/webSocket/i_channel_provider.h"
#include "tests/libcore/media/video_call/session_recorder.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QLibrary>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

VZ_USE_TEST_MAIN(core_application);

using namespace call_test;
namespace transport = core::media::p2p::channel::transport;
namespace ws = core::network::web_socket;

namespace {

struct CallingBackCounts
{
    std::atomic<int> callbacks;
    std::atomic<int> afterDeletion;
    std::atomic<int> channels;
};

// The messaging core's part, on the UI thread: who joined, what was sent.
class Provider : public ws::IChannelProvider
{
public:
    void joinChannel(QString, ws::IChannelClient* joining) override { client = joining; }
    void leaveChannel(QString) override
    {
        client = nullptr;
        ++leaves;
    }
    void sendMessage(QString, QString const& message) override { sent.push_back(message); }

    ws::IChannelClient* client = nullptr;
    int leaves = 0;
    std::vector<QString> sent;
};

} // namespace

TEST(VideoCallSessionThreads, TearsDownWhileTheTransportCallsBack)
{
    transport::setPluginPath(QString::fromUtf8(VZ_CALLING_BACK_PLUGIN));
    QLibrary library(QString::fromUtf8(VZ_CALLING_BACK_PLUGIN));
    auto const countsOf = reinterpret_cast<CallingBackCounts* (*)()>(library.resolve("vz_calling_back_counts"));
    ASSERT_NE(countsOf, nullptr);
    CallingBackCounts* const counts = countsOf();

    for (bool const disconnectFirst : {true, false}) {
        SCOPED_TRACE(disconnectFirst ? "torn down, then deleted" : "deleted without a tear-down");
        RecordingClient recorder;
        Provider provider;
        ManualTimers timers;
        auto session = std::make_unique<video_call::Session>(nullptr, &provider, &recorder, false, timers.factory());
        ASSERT_TRUE(session->acceptIncomingCallFromUser(kPeer, kChannel));
        ASSERT_NE(provider.client, nullptr);
        core::im::Message ready;
        ready.setText(readyText(15));
        ready.setSenderUserId(kPeer);
        ready.setChannel(kChannel);
        provider.client->onChannelMessage(ready);

        std::atomic<bool> sending{true};
        std::thread sender([&] {
            std::vector<uint8_t> pixels(16 * 8 * 4, 50);
            std::vector<int16_t> sound(441 * 2, 0);
            PocketStageVideoFrame const frame{
                pixels.data(), int32_t(pixels.size()), 16, 8, PocketStageVideoFormatBGRA, 0};
            PocketStageAudioFrame const audio{sound.data(), 441, 2, 44100, 0};
            while (sending) {
                session->sendVideo(&frame);
                session->sendAudio(&audio);
                session->readAudio(441);
                (void)session->videoFrameSize();
                (void)session->isConnected();
            }
        });
        bool const flowing = test_support::eventuallyRunningEvents([&] {
            // The session's lock comes before its client's (the client hears its state under it).
            if (!session->isConnected())
                return false;
            std::lock_guard<std::mutex> lock(recorder.mutex);
            return recorder.pictures > 200 && !recorder.sound.empty() && provider.sent.size() > 20;
        });
        EXPECT_TRUE(flowing);

        if (disconnectFirst) {
            session->disconnect();
            EXPECT_EQ(session->state(), video_call::Disconnected);
        }
        sending = false;
        sender.join();
        std::size_t const sentAtTearDown = provider.sent.size();
        int const picturesBefore = [&] {
            std::lock_guard<std::mutex> lock(recorder.mutex);
            return recorder.pictures;
        }();
        session.reset();
        // What the transport's thread left queued is dropped with the session.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(counts->afterDeletion, 0);
        std::lock_guard<std::mutex> lock(recorder.mutex);
        if (disconnectFirst)
            EXPECT_EQ(recorder.pictures, picturesBefore) << "a picture came after the tear-down";
        EXPECT_EQ(provider.sent.size(), sentAtTearDown);
        EXPECT_EQ(provider.leaves, 1);
        // The unknown transport error 99 is no reason to end the call.
        EXPECT_TRUE(recorder.codes.empty());
    }
    EXPECT_EQ(counts->channels, 2);
    transport::deinitialize();
    transport::setPluginPath({});
}
