#include "libcore/media/misc/mac/async_video_reader.h"
#include "libcore/media/misc/mac/video_reader.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace async_video_reader_tests {

using core::media::ImageSample;
using core::media::IVideoSample;
using core::media::misc::mac::AsyncVideoReader;
using core::media::misc::mac::AsyncVideoReaderCallback;
using core::media::misc::mac::VideoReader;
namespace movies = test_support::movie_files;
using namespace std::chrono_literals;

struct Counting : AsyncVideoReaderCallback
{
    void onTrackStarted() override { ++started; }
    void onTrackError() override { ++errors; }
    void onBufferUpdated() override { ++updates; }
    std::atomic<int> started{0};
    std::atomic<int> errors{0};
    std::atomic<int> updates{0};
};

template <typename Condition> bool waitUntil(Condition condition, std::chrono::milliseconds limit = 15s)
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Waits until the reading thread has queued a picture and then stopped queuing: the count of queued pictures stays
// for a while.
void waitUntilQuiet(Counting const& callback)
{
    int last = -1;
    waitUntil([&] {
        int const now = callback.updates.load();
        bool const quiet = now > 0 && now == last;
        last = now;
        if (!quiet) {
            std::this_thread::sleep_for(150ms);
        }
        return quiet;
    });
}

class AsyncVideoReaderTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new test_support::TempFolder;
        movie = QString::fromStdString((folder->path() / "movie.mp4").string());
        movies::makeNumberedMovie(movie, spec());
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    // 25 pictures a second for 2 s: picture n lasts from 40 n to 40 (n + 1) ms.
    static movies::MovieSpec spec() { return {}; }

    static test_support::TempFolder* folder;
    static QString movie;
};

test_support::TempFolder* AsyncVideoReaderTest::folder = nullptr;
QString AsyncVideoReaderTest::movie;

// The thread queues 10 pictures and waits; each pop lets it decode exactly one more. Until the first pop the
// position is the start position.
TEST_F(AsyncVideoReaderTest, QueuesTenPicturesAndOneMorePerPop)
{
    Counting callback;
    AsyncVideoReader reader(movie, 400, &callback, nullptr);
    EXPECT_EQ(reader.position(), 400u);
    EXPECT_EQ(reader.bufferedPosition(), 400u);
    // The reader counts as started just before its thread tells the callback.
    ASSERT_TRUE(waitUntil([&] { return callback.started.load() > 0; }));
    EXPECT_TRUE(reader.isStarted());
    EXPECT_EQ(callback.started.load(), 1);
    EXPECT_EQ(reader.duration(), 2000u);
    EXPECT_EQ(reader.frameSize(), QSize(320, 240));

    waitUntilQuiet(callback);
    EXPECT_EQ(callback.updates.load(), 10);
    EXPECT_TRUE(reader.isBufferFull());
    EXPECT_EQ(reader.position(), 400u);
    // Pictures 10 to 19.
    EXPECT_EQ(reader.bufferedPosition(), 800u);

    for (int pop = 1; pop <= 3; ++pop) {
        std::shared_ptr<IVideoSample> const sample = reader.popNextSample();
        ASSERT_TRUE(sample);
        auto* const image = dynamic_cast<ImageSample*>(sample.get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(movies::frameNumber(image->image()), 9 + pop);
        EXPECT_EQ(reader.position(), 400u + 40u * pop);
        waitUntilQuiet(callback);
        EXPECT_EQ(callback.updates.load(), 10 + pop);
        EXPECT_EQ(reader.bufferedPosition(), 800u + 40u * pop);
        EXPECT_TRUE(reader.isBufferFull());
    }
    EXPECT_EQ(callback.errors.load(), 0);
}

// Popping everything gives every picture in order; the last ends at the duration, and a drained, emptied queue
// reports the duration as its position.
TEST_F(AsyncVideoReaderTest, DrainsToTheDuration)
{
    Counting callback;
    AsyncVideoReader reader(movie, 0, &callback, nullptr);
    std::vector<std::shared_ptr<IVideoSample>> samples;
    ASSERT_TRUE(waitUntil([&] {
        while (std::shared_ptr<IVideoSample> sample = reader.popNextSample()) {
            samples.push_back(std::move(sample));
        }
        return samples.size() >= 50u && reader.position() == reader.duration();
    }));
    ASSERT_EQ(samples.size(), 50u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i]->startTime().count(), (long long)i * 40);
        EXPECT_EQ(samples[i]->endTime().count(), (long long)(i + 1) * 40);
    }
    EXPECT_EQ(reader.position(), 2000u);
    EXPECT_FALSE(reader.popNextSample());
    EXPECT_EQ(callback.updates.load(), 50);
    EXPECT_EQ(callback.errors.load(), 0);
}

// A reader that cannot open reports its error once and never starts.
TEST_F(AsyncVideoReaderTest, FailureIsReportedOnce)
{
    Counting callback;
    AsyncVideoReader reader(movie + ".missing", 0, &callback, nullptr);
    // The error is kept just before the callback hears of it; the 50 ms after are for a second report.
    ASSERT_TRUE(waitUntil([&] { return callback.errors.load() > 0; }));
    EXPECT_EQ(reader.error(), 10);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(callback.errors.load(), 1);
    EXPECT_EQ(callback.started.load(), 0);
    EXPECT_FALSE(reader.isStarted());
    EXPECT_FALSE(reader.popNextSample());
}

// An open reader is taken over at its position; destroying the reader while its thread waits on a full queue
// ends at once.
TEST_F(AsyncVideoReaderTest, AdoptsAnOpenReaderAndStopsWhileFull)
{
    auto opened = std::make_shared<VideoReader>(movie, 1000, false);
    ASSERT_EQ(opened->error(), 0);
    Counting callback;
    auto reader = std::make_unique<AsyncVideoReader>(opened, &callback, nullptr);
    opened.reset();
    EXPECT_EQ(reader->position(), 1000u);
    waitUntilQuiet(callback);
    EXPECT_TRUE(reader->isBufferFull());
    std::shared_ptr<IVideoSample> const first = reader->popNextSample();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->startTime().count(), 1000);
    auto const before = std::chrono::steady_clock::now();
    reader.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    // A popped picture outlives its reader.
    EXPECT_EQ(movies::frameNumber(static_cast<ImageSample&>(*first).image()), 25);
}

} // namespace async_video_reader_tests
