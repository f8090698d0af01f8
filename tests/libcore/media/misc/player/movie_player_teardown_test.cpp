#include "libcore/media/frame.h"
#include "libcore/media/misc/mac/movie_player.h"
#include "tests/libcore/media/misc/player/player_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/http_servers.h"
#include "tests/support/process_cpu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// FFmpeg's decoding threads hand frames back through reference counts of libavutil, whose atomics the checker
// cannot see (the library is not built with it): freeing such a frame on the reading thread looks like a race
// with the decoding thread that filled it. Only reports raised inside FFmpeg's own calls are left out.
extern "C" char const* __tsan_default_suppressions()
{
    return "called_from_lib:libavutil.so.57\ncalled_from_lib:libavcodec.so.59\n";
}

namespace movie_player_teardown_test {

using core::media::misc::mac::MoviePlayer;
using player_fixture::Served;

// Players destroyed at every stage (opening, pre-roll, playing, right after a seek or a pause) while the timer
// thread feeds sound through the tap and another thread pulls frames: nothing of a player runs after its
// destructor, and no thread of it is left.
TEST(MoviePlayerTeardown, DestroyedWhileTheTapAndTheReaderDeliver)
{
    std::string const url = Served::instance().url("/tone25.mp4");
    int const threadsBefore = test_support::threadCount();
    std::string const namesBefore = test_support::threadNames();
    struct Case
    {
        int delayMs;
        bool seek;
        bool pause;
    } const cases[] = {{0, false, false},   {5, false, false},  {40, false, false}, {150, false, false},
                       {500, false, false}, {700, true, false}, {700, false, true}, {1200, false, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.delayMs);
        auto player = std::make_unique<MoviePlayer>(QString::fromStdString(url), 0, nullptr, 2, 44100);
        player->play();
        std::atomic<bool> pulling{true};
        std::atomic<int> frames{0};
        std::thread reader([&] {
            while (pulling) {
                std::unique_ptr<core::media::Frame> frame(player->popNextMovieFrame());
                if (frame)
                    ++frames;
                (void)player->position();
                (void)player->isLoading();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
        if (c.seek)
            player->setPosition(1500);
        if (c.pause)
            player->pause();
        pulling = false;
        reader.join();
        player.reset();
    }
    EXPECT_TRUE(test_support::eventually([&] { return test_support::threadCount() <= threadsBefore; }, 5000))
        << "before: " << namesBefore << "after: " << test_support::threadNames();
}

// Players destroyed while their reading thread is blocked on a server that stopped sending, during the opening
// and during a read, long before the stall limit: teardown cuts the blocked call short and leaves no thread.
TEST(MoviePlayerTeardown, DestroyedWhileTheStreamStalls)
{
    test_support::ScriptedHttpServer server;
    std::string const url = server.url("/stall/100");
    int const threadsBefore = test_support::threadCount();
    for (int delayMs : {0, 50, 400}) {
        SCOPED_TRACE(delayMs);
        auto player = std::make_unique<MoviePlayer>(QString::fromStdString(url), 0, nullptr, 2, 44100);
        player->play();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        EXPECT_TRUE(player->isLoading());
        auto const start = std::chrono::steady_clock::now();
        player.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    EXPECT_TRUE(test_support::eventually([&] { return test_support::threadCount() <= threadsBefore; }, 5000))
        << test_support::threadNames();
}

} // namespace movie_player_teardown_test
