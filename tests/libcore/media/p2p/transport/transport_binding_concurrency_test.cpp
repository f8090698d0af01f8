// The process-wide transport made by two first calls at once, from the UI thread and the audio thread.

#include "libcore/media/p2p/channel/transport.h"

#include <QLibrary>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace transport = core::media::p2p::channel::transport;

namespace {

// The layout of the stub plug-in's counts.
struct StubCounts
{
    std::atomic<int> initialized;
    std::atomic<int> deinitialized;
    std::atomic<int> deleted;
};

} // namespace

// One API, one factory start, however the two first calls meet; deinitialize() takes it down under the same lock.
TEST(TransportBindingThreads, FirstCallsFromTwoThreadsMakeOneAPI)
{
    transport::setPluginPath(QString::fromUtf8(VZ_P2P_STUB_WHOLE));
    QLibrary library(QString::fromUtf8(VZ_P2P_STUB_WHOLE));
    auto const countsOf = reinterpret_cast<StubCounts* (*)()>(library.resolve("vz_stub_counts"));
    ASSERT_NE(countsOf, nullptr);
    StubCounts* const counts = countsOf();
    for (int round = 0; round < 20; ++round) {
        int const before = counts->initialized;
        std::atomic<bool> go{false};
        PocketStageChannelContext context{-1, nullptr};
        std::thread audio([&] {
            while (!go) {
            }
            transport::readAudio(&context, 882);
        });
        go = true;
        EXPECT_TRUE(transport::needICEServers());
        audio.join();
        EXPECT_EQ(counts->initialized - before, 1);
        transport::deinitialize();
    }
    transport::setPluginPath({});
}
