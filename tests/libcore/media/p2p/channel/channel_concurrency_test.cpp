// The channel torn down while the transport calls back: a plug-in of the test's own calls back from its threads
// without pause (calling_back_plugin.cpp), an audio thread asks for sound, and the channel is disconnected, or
// destroyed without a disconnect, in the middle of it. Nothing reaches the owner once it was told the channel is
// going, and nothing at all once the channel is gone.

#include "libcore/media/p2p/channel/channel.h"
#include "libcore/media/p2p/channel/commands.h"
#include "libcore/media/p2p/channel/transport.h"
#include "libcore/network/p2p/connection.h"
#include "tests/libcore/media/p2p/channel/channel_link.h"
#include "tests/support/test_main.h"

#include <QLibrary>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

VZ_USE_TEST_MAIN(core_application);

namespace p2p_channel_test {
namespace {

using core::media::p2p::Channel;
namespace transport = core::media::p2p::channel::transport;
namespace rendezvous = core::network::p2p;

TEST(ChannelThreads, TeardownWhileTheTransportCallsBack)
{
    transport::setPluginPath(QString::fromUtf8(VZ_P2P_CALLING_BACK_PLUGIN));
    QLibrary library(QString::fromUtf8(VZ_P2P_CALLING_BACK_PLUGIN));
    auto const reportsOf = reinterpret_cast<std::atomic<int>* (*)()>(library.resolve("vz_calling_back_ice_reports"));
    ASSERT_NE(reportsOf, nullptr);
    std::atomic<int>* const iceReports = reportsOf();
    Services services;
    ASSERT_TRUE(services.signIn());
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        bool const destroyOnly = round % 2 == 1;
        auto owner = std::make_unique<Owner>();
        auto channel = std::make_unique<Channel>(&services.host, owner.get(), kDesktop, kPhone, 15, false, nullptr);
        rendezvous::Connection phone(rendezvous::ConnectionInfo{services.rendezvous.url(), kChannelName, kPhone});
        ASSERT_TRUE(phone.open());
        channel->connect();
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return phone.status() == rendezvous::Connection::Connected; }, kPatienceMs));
        core::media::p2p::channel::ReadyCommand const ready(kPhone, 15);
        ASSERT_TRUE(phone.sendMessage(compact(ready.toJSON())));
        // Connected, though the plug-in's unknown errors may come right after.
        ASSERT_TRUE(
            test_support::eventuallyRunningEvents([&] { return owner->hasState(IClient::Connected); }, kPatienceMs));

        std::atomic<bool> pulling{true};
        Channel* const pulled = channel.get();
        std::thread audio([&] {
            // Ten times the audio thread's pace, and no faster: a loop without pause would keep the plug-in's
            // callback lock from its own thread.
            while (pulling) {
                pulled->signalNeedSamplesCount(441);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] {
                std::lock_guard<std::mutex> lock(owner->mutex);
                return owner->frameMs.size() > 20 && owner->sound.size() > 4410 && !owner->errors.empty();
            },
            kPatienceMs));
        if (destroyOnly) {
            // The audio thread is the channel's user too: it stops before the channel goes.
            pulling = false;
            audio.join();
            channel.reset();
        } else {
            // Without running the events: an ICE report of the transport's is queued for the channel's thread.
            int const reported = *iceReports;
            ASSERT_TRUE(test_support::eventually([&] { return *iceReports > reported; }, kPatienceMs));
            channel->disconnect();
            pulling = false;
            audio.join();
            // What the transport reported before it was removed is handled now, and changes nothing.
            QCoreApplication::processEvents();
            EXPECT_EQ(owner->statesNow().back(), IClient::Disconnected);
            // The plug-in's error of no known kind was a failure.
            EXPECT_TRUE(owner->hasError(IClient::SystemError));
        }
        std::size_t frames = 0;
        {
            std::lock_guard<std::mutex> lock(owner->mutex);
            EXPECT_EQ(owner->late, 0);
            frames = owner->frameMs.size() + owner->sound.size();
        }
        // Queued reports of the transport's threads are dropped with the channel.
        channel.reset();
        QCoreApplication::processEvents();
        std::this_thread::yield();
        std::lock_guard<std::mutex> lock(owner->mutex);
        EXPECT_EQ(owner->frameMs.size() + owner->sound.size(), frames);
    }
    transport::deinitialize();
    transport::setPluginPath({});
}

} // namespace
} // namespace p2p_channel_test
