// What the reading thread holds for a movie of large pictures: kept out of the ThreadSanitizer set, where the
// conversion of 4K pictures is too slow for the time a test has.

#include "libcore/media/misc/mac/async_video_reader.h"

#include "libcore/media/i_video_sample.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace async_video_reader_memory_tests {

using core::media::IVideoSample;
using core::media::misc::mac::AsyncVideoReader;
using core::media::misc::mac::AsyncVideoReaderCallback;
namespace movies = test_support::movie_files;
using namespace std::chrono_literals;

struct Queued : AsyncVideoReaderCallback
{
    void onTrackStarted() override {}
    void onTrackError() override {}
    void onBufferUpdated() override { ++updates; }
    std::atomic<int> updates{0};
};

template <typename Condition> bool waitFor(Condition condition, std::chrono::milliseconds limit = 30s)
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A 4K movie keeps to the 10 queued pictures too: what the reader holds (the queue, the picture read ahead and the
// decoder's own reference frames) stays well below the file's 50 pictures.
TEST(AsyncVideoReaderMemoryTest, LargePicturesKeepMemoryBounded)
{
    movies::MovieSpec spec;
    spec.width = 3840;
    spec.height = 2160;
    spec.seconds = 2;
    test_support::TempFolder folder;
    QString const large = QString::fromStdString((folder.path() / "large.mp4").string());
    movies::makeNumberedMovie(large, spec);

    long long const before = test_support::anonymousResidentKiB();
    Queued callback;
    {
        AsyncVideoReader reader(large, 0, &callback, nullptr);
        ASSERT_TRUE(waitFor([&] { return callback.updates.load() >= 10; }));
        // Time for an eleventh, which must not come.
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(callback.updates.load(), 10);
        EXPECT_TRUE(reader.isBufferFull());
        long long const held = test_support::anonymousResidentKiB() - before;
        long long const picture = 3840LL * 2160 * 4 / 1024;
        if (before >= 0) {
            // Queued pictures, the one read ahead, and the decoder's own frames.
            EXPECT_LT(held, picture * 36) << held << " KiB";
            std::printf("4K reader holds %lld KiB, %.1f pictures\n", held, double(held) / double(picture));
        }
        std::shared_ptr<IVideoSample> const sample = reader.popNextSample();
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->size(), QSize(3840, 2160));
    }
}

} // namespace async_video_reader_memory_tests
