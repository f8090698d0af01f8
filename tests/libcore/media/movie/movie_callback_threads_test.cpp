// The playback clock used from the mixing, drawing and controlling threads at once.

#include "libcore/media/movie/movie.h"
#include "libcore/media/movie/movie_callback.h"
#include "tests/libcore/media/movie/movie_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace movie_callback_threads_tests {

using core::media::movie::Movie;
using namespace movie_test_support;

// The mixing thread reads, the drawing thread takes pictures, the controlling thread seeks, pauses and plays, all at
// once; afterwards the clock still plays in order.
TEST(MovieCallbackThreads, ReadDrawAndSeekAtOnce)
{
    RenderCore core(core::video::RenderType::OpenGL);
    Player player(toneMovie(), &core);
    ASSERT_TRUE(waitOpened(*player.movie));
    std::atomic<bool> stop{false};
    std::atomic<int> pictures{0};
    std::thread mixer([&] {
        std::vector<float> block(940 * 2);
        while (!stop) {
            player.callback.readAudio(block.data(), 940, false);
            std::this_thread::sleep_for(1ms);
        }
    });
    std::thread drawer([&] {
        while (!stop) {
            if (player.callback.currentVideoFrame())
                ++pictures;
            (void)player.callback.isBuffering();
            (void)player.callback.position();
            std::this_thread::sleep_for(1ms);
        }
    });
    for (int i = 0; i < 30; ++i) {
        player.callback.setPosition(float(i % 10) / 10.0f);
        if (i % 3 == 0)
            player.callback.pause();
        else
            player.callback.play();
        std::this_thread::sleep_for(20ms);
    }
    player.callback.play();
    // Seeks that come faster than a slow machine decodes may never let a picture through; once they stop, one does.
    EXPECT_TRUE(waitUntil([&] { return pictures.load() > 0; }))
        << "movie state " << player.movie->state() << ", queue filling " << player.movie->isBuffering()
        << ", clock buffering " << player.callback.isBuffering() << ", paused " << player.callback.isPaused() << ", at "
        << player.movie->position() << " of " << player.movie->duration() << " ms";
    stop = true;
    mixer.join();
    drawer.join();

    player.callback.setPosition(0.0f);
    ASSERT_TRUE(waitUntil([&] { return player.movie->state() == Movie::Ready; }));
    // A read that finds the mixer left the clock buffering only leaves buffering, silently.
    if (player.callback.isBuffering())
        EXPECT_TRUE(allZero(player.read(1764)));
    EXPECT_FALSE(player.callback.isBuffering());
    int last = -1;
    for (int i = 0; i < 8; ++i) {
        player.read(1764);
        int const now = player.shown();
        EXPECT_GT(now, last);
        last = now;
    }
}

// The mixing thread reads in bursts with pauses longer than the sound may go unread, while the drawing thread takes
// pictures all the time: the clock passes from the sound to the steady clock and back, the pictures never go
// backwards, and they move on during the pauses too.
TEST(MovieCallbackThreads, SoundAndSteadyClockHandOverWhileDrawing)
{
    Player player(movieFile("clock_tone_4s.mp4", spec25(4.0)), nullptr);
    ASSERT_TRUE(waitOpened(*player.movie));
    waitDecoded(*player.movie);
    std::atomic<bool> stop{false};
    std::atomic<bool> backwards{false};
    std::atomic<int> latest{-1};
    std::thread drawer([&] {
        while (!stop) {
            int const now = pictureNumber(player.callback.currentVideoFrame());
            if (now < latest.load())
                backwards = true;
            latest = now;
            std::this_thread::sleep_for(2ms);
        }
    });
    std::vector<std::pair<int, int>> pauses;
    std::vector<float> block(441 * 2);
    for (int burst = 0; burst < 4; ++burst) {
        for (int i = 0; i < 10; ++i) {
            player.callback.readAudio(block.data(), 441, false);
            std::this_thread::sleep_for(10ms);
        }
        int const before = latest.load();
        std::this_thread::sleep_for(450ms);
        pauses.emplace_back(before, latest.load());
    }
    stop = true;
    drawer.join();
    EXPECT_FALSE(backwards);
    for (std::size_t i = 0; i < pauses.size(); ++i)
        EXPECT_GT(pauses[i].second, pauses[i].first) << "the pictures stood during pause " << i;
}

} // namespace movie_callback_threads_tests
