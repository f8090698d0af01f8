// The playback clock used from the mixing, drawing and controlling threads at once.

#include "libcore/media/movie/movie.h"
#include "libcore/media/movie/movie_callback.h"
#include "tests/libcore/media/movie/movie_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

} // namespace movie_callback_threads_tests
