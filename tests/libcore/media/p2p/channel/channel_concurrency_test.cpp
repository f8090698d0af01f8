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
            while (pulling)
                pulled->signalNeedSamplesCount(441);
        });
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] {
                std::lock_guard<std::mutex> lock(owner->mutex);
                return owner->frameMs.size() > 50 && owner->sound.size() > 44100;
            },
            kPatienceMs));
        if (destroyOnly) {
            // The audio thread is the channel's user too: it stops before the channel goes.
            pulling = false;
            audio.join();
            channel.reset();
        } else {
            channel->disconnect();
            pulling = false;
            audio.join();
            EXPECT_EQ(owner->statesNow().back(), IClient::Disconnected);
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
