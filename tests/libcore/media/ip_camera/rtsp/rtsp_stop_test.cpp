#include "libcore/media/ip_camera/rtsp_stream.h"

#include "tests/libcore/media/ip_camera/rtsp/rtsp_fixtures.h"
#include "tests/support/rtsp_camera.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace rtsp_stop_test {

using core::media::Codec;
using core::media::ip_camera::RtspStream;
using rtsp_fixtures::Recorder;

std::chrono::steady_clock::duration timedDestruction(std::unique_ptr<RtspStream>& stream)
{
    auto const start = std::chrono::steady_clock::now();
    stream.reset();
    return std::chrono::steady_clock::now() - start;
}

// Streams destroyed at every stage, from the first request to the middle of playing, over both transports: each
// is gone within a second, calls its callback no more, and every stream that set its session up tears it down.
TEST(RtspStreamStop, DestroyedAtAnyMomentJoinsQuickly)
{
    test_support::RtspCamera camera;
    int initializedStreams = 0;
    for (bool tcp : {true, false}) {
        for (int delayMs : {0, 3, 10, 25, 60, 120, 250, 600}) {
            Recorder recorder;
            auto stream = std::make_unique<RtspStream>(camera.url(), &recorder, "", "", tcp);
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            EXPECT_LT(timedDestruction(stream), std::chrono::seconds(1)) << "tcp " << tcp << " after " << delayMs;
            std::size_t const units = recorder.units().size();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(recorder.units().size(), units);
            EXPECT_TRUE(recorder.failures().empty());
            initializedStreams += int(recorder.initializations().size());
        }
    }
    // Every stream that had set its session up (it reported its codecs) sent TEARDOWN; one stopped in the middle
    // of SETUP knows no session to end, and the server drops it with its time-out.
    auto const torn = [&] { return camera.requestCount("TEARDOWN") >= initializedStreams; };
    for (int i = 0; i < 100 && !torn(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(torn()) << camera.requestCount("TEARDOWN") << " TEARDOWN for " << initializedStreams << " streams";
    EXPECT_GT(initializedStreams, 4);
}

// Servers that hold the stream in FFmpeg's waits: one that never answers, one that answers a header forever.
TEST(RtspStreamStop, DestroyedWhileTheServerHoldsIt)
{
    for (char const* scenario : {"silent", "endless-header"}) {
        test_support::RtspFakeServer server(scenario);
        Recorder recorder;
        auto stream = std::make_unique<RtspStream>(server.url(), &recorder, "", "", true);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        EXPECT_LT(timedDestruction(stream), std::chrono::seconds(1)) << scenario;
        EXPECT_TRUE(recorder.failures().empty()) << scenario;
    }
}

// Several streams of one camera at once, each on its own thread, destroyed from the owner's thread while
// they deliver and while the owner reads their errors.
TEST(RtspStreamStop, ManyStreamsAtOnce)
{
    test_support::RtspCamera camera;
    std::vector<std::unique_ptr<Recorder>> recorders;
    std::vector<std::unique_ptr<RtspStream>> streams;
    for (int i = 0; i < 4; ++i) {
        recorders.push_back(std::make_unique<Recorder>());
        streams.push_back(std::make_unique<RtspStream>(camera.url(), recorders.back().get(), "", "", i % 2 == 0));
    }
    for (auto& recorder : recorders) {
        EXPECT_TRUE(recorder->waitForUnits(Codec::H264, 5));
    }
    for (auto& stream : streams) {
        EXPECT_EQ(stream->error(), core::media::ip_camera::Error::Unknown);
        EXPECT_LT(timedDestruction(stream), std::chrono::seconds(1));
    }
    for (auto& recorder : recorders) {
        EXPECT_FALSE(recorder->manyThreads());
    }
}

} // namespace rtsp_stop_test
