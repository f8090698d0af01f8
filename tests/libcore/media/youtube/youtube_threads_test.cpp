/*
 * Sets the worker that resolves and opens a web video against destruction, cancellation and a
 * second reading thread. Two tests sleep 600 ms so that the worker is inside a blocking step, then
 * require it to be gone within a second. One of them calls createYoutube directly on a thread of
 * its own, because there the cancel flag is in the caller's hands. The servers must be told what
 * to answer before a video or worker starts.
 */
#include "libcore/media/youtube/youtube.h"

#include "libcore/media/misc/mac/movie_player.h"
#include "tests/libcore/media/youtube/web_video_servers.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

// The worker of a web video against the threads that destroy it or read it.
namespace youtube_threads_test {

using core::media::YoutubeQuality;
using core::media::youtube::Youtube;
using web_video_servers::kPageUrl;
using web_video_servers::Streams;
using web_video_servers::WebVideoServers;
using Clock = std::chrono::steady_clock;

QString threadsPage()
{
    return QString::fromUtf8(kPageUrl);
}

// Uses the steady clock, so a change of the wall clock cannot distort a measured span.
long long millisecondsFrom(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class WebVideoThreads : public ::testing::Test
{
protected:
    WebVideoServers servers;
};

TEST_F(WebVideoThreads, DestructionReturnsAtOnceInEveryPhaseAndInstallsNothingWhileLoading)
{
    struct Case
    {
        char const* what;
        std::function<void(WebVideoServers&)> resolver;
        // The state required right before destruction; 2 also selects the branch that waits for
        // playback and does not just sleep.
        int stateBefore;
    };
    Case const cases[] = {
        {"while the resolver never answers", [](WebVideoServers& s) { s.useResolverPath("/sleep"); }, 0},
        {"while the stream never answers",
         [](WebVideoServers& s) {
             // The resolver answers normally here, so the worker gets one step further and hangs
             // while opening the stream.
             s.answer({{18, s.silentUrl()}});
         },
         0},
        {"while playing",
         [](WebVideoServers& s) {
             s.answer({{18, s.streamUrl(Streams::kStandard)}});
         },
         2},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        c.resolver(servers);
        // Held by pointer so that the destruction can be timed on its own.
        auto video = std::make_unique<Youtube>(threadsPage(), YoutubeQuality::Standard, nullptr);
        if (c.stateBefore == 2) {
            ASSERT_TRUE(test_support::eventually([&] { return video->state() != 0; }, 15000));
            ASSERT_EQ(video->state(), 2);
            video->play();
            // Waits for a first frame, so that the player is delivering when it is destroyed.
            test_support::eventually([&] { return video->popBufferedFrame() != nullptr; }, 5000);
        } else {
            // Long enough for the worker to be inside the request or the opening.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
        }
        // Shows the video is still in the phase meant. A worker that had already failed would be
        // in state 1, and its quick destruction would prove nothing.
        EXPECT_EQ(video->state(), c.stateBefore);
        auto const start = Clock::now();
        video.reset();
        // A destructor that waited for the silent server to answer would overrun this limit.
        EXPECT_LT(millisecondsFrom(start), 1000);
    }
}

TEST_F(WebVideoThreads, CancelledChoiceReturnsNoPlayer)
{
    // Standard quality tries tag 18 first and hangs there; tag 22 is the playable fallback that
    // must not be reached once cancelled.
    servers.answer({{18, servers.silentUrl()}, {22, servers.streamUrl(Streams::kHigh)}});
    std::atomic<bool> cancelled{false};
    std::shared_ptr<core::media::misc::mac::MoviePlayer> chosen;
    // A plain bool is enough: it is read only after join, which orders the worker's write before
    // the read.
    bool returned = false;
    std::thread worker([&] {
        chosen = core::media::youtube::createYoutube(threadsPage(), YoutubeQuality::Standard, nullptr, cancelled);
        returned = true;
    });
    // The flag has to be set while tag 18 is being opened, not before the worker has begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    auto const start = Clock::now();
    cancelled = true;
    worker.join();
    EXPECT_LT(millisecondsFrom(start), 1000);
    EXPECT_TRUE(returned);
    EXPECT_EQ(chosen, nullptr);
    std::vector<std::string> const media = servers.fetchedMedia();
    // If the cancellation merely ended the current attempt, the worker would go on to tag 22 and
    // /hd.mp4 would be in the log.
    EXPECT_EQ(std::find(media.begin(), media.end(), Streams::kHigh), media.end())
        << "nothing is tried after the cancellation";
}

TEST_F(WebVideoThreads, ReadersSeeThePlayerInstalledAsOneStep)
{
    servers.answer({{18, servers.streamUrl(Streams::kStandard)}});
    Youtube video(threadsPage(), YoutubeQuality::Standard, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> inconsistent{0};
    // While loading nothing is known; once ready, the size is the stream's: never a mix of the two.
    std::thread reader([&] {
        // Starts while the video is loading, so the loop runs across the moment the player is
        // installed.
        while (!stop) {
            // The state must be read before the size. In the other order a size of (-1, -1) read
            // while loading could be paired with a state of 2 read just after, and a correct video
            // would be counted as inconsistent.
            int const state = video.state();
            QSize const size = video.frameSize();
            // (0, 0) is allowed beside the real size; what would be counted is the (-1, -1) of a
            // video without a player.
            if (state == 2 && size != QSize(320, 240) && size != QSize(0, 0))
                ++inconsistent;
            video.popBufferedFrame();
            video.position();
        }
    });
    // The result is kept and checked after the join: an ASSERT that returned from here would
    // destroy a running std::thread, which ends the program.
    bool const ready = test_support::eventually([&] { return video.state() == 2; }, 15000);
    video.play();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    reader.join();
    EXPECT_TRUE(ready);
    EXPECT_EQ(inconsistent, 0);
}

} // namespace youtube_threads_test
