#include "libcore/media/misc/mac/async_audio_reader.h"
#include "libcore/media/misc/mac/audio_reader.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace async_audio_reader_tests {

using core::media::misc::mac::AsyncAudioReader;
using core::media::misc::mac::AsyncAudioReaderCallback;
using core::media::misc::mac::AudioReader;
namespace files = test_support::audio_files;
using namespace std::chrono_literals;

struct Counting : AsyncAudioReaderCallback
{
    void onTrackStarted() override { ++started; }
    void onTrackError() override { ++errors; }
    void onBufferUpdated() override { ++updates; }
    std::atomic<int> started{0};
    std::atomic<int> errors{0};
    std::atomic<int> updates{0};
};

template <typename Condition> bool waitFor(Condition condition, std::chrono::milliseconds limit = 10s)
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

// Waits until the reading thread has stopped adding frames: the buffer is full, or the file has ended.
void waitUntilSettled(AsyncAudioReader& reader)
{
    unsigned int last = ~0u;
    waitFor([&] {
        unsigned int const now = reader.bufferedPosition();
        bool const settled = now == last && (reader.isBufferFull() || now + 50 >= reader.duration());
        last = now;
        if (!settled) {
            std::this_thread::sleep_for(20ms);
        }
        return settled;
    });
}

class AsyncAudioReaderTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new test_support::TempFolder;
        longFile = QString::fromStdString((folder->path() / "long.m4a").string());
        // Lossless, so that a lost or repeated sample shows as a seam in the tone.
        shortFile = QString::fromStdString((folder->path() / "short.flac").string());
        files::makeTone(longFile, 1000, 8.0, 48000, 2, {"-c:a", "aac"});
        files::makeTone(shortFile, 1000, 1.5, 44100, 2);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    static test_support::TempFolder* folder;
    static QString longFile;
    static QString shortFile;
};

test_support::TempFolder* AsyncAudioReaderTest::folder = nullptr;
QString AsyncAudioReaderTest::longFile;
QString AsyncAudioReaderTest::shortFile;

// The reading thread runs one second ahead and no further; every read lets it run on to one second ahead of the
// new position. Position and buffered position follow the frames read and queued.
TEST_F(AsyncAudioReaderTest, KeepsOneSecondBufferedAhead)
{
    Counting callback;
    AsyncAudioReader reader(longFile, 0, 2, 44100, &callback);
    // The reader counts as started before the reading thread calls back, with no lock held.
    ASSERT_TRUE(waitFor([&] { return reader.isStarted() && callback.started.load() > 0; }));
    EXPECT_EQ(callback.started.load(), 1);
    EXPECT_EQ(reader.duration(), 8000u);
    EXPECT_EQ(reader.channels(), 2u);
    EXPECT_EQ(reader.sampleRate(), 44100u);

    waitUntilSettled(reader);
    EXPECT_TRUE(reader.isBufferFull());
    EXPECT_EQ(reader.position(), 0u);
    // One second, plus at most the one frame that crossed it (an AAC packet, 21 ms).
    EXPECT_GE(reader.bufferedPosition(), 1000u);
    EXPECT_LE(reader.bufferedPosition(), 1030u);
    // Each 1024-frame packet at 48000 Hz becomes 940 frames, 0.8 fewer than its length, and the times are whole
    // milliseconds.
    EXPECT_NEAR(double(reader.bufferedSampleCount()), reader.bufferedPosition() * 44.1, 44.1 * 3);
    EXPECT_GT(callback.updates.load(), 40);

    std::vector<float> samples(22050 * 2);
    unsigned int const before = reader.bufferedSampleCount();
    ASSERT_EQ(reader.read(samples.data(), 22050), 22050u);
    EXPECT_NEAR(double(reader.position()), 500, 1);
    // The read came out of what was buffered; the reader refills at once, so the count after it says nothing.
    EXPECT_GE(before, 22050u);
    waitUntilSettled(reader);
    EXPECT_GE(reader.bufferedPosition(), reader.position() + 1000);
    EXPECT_LE(reader.bufferedPosition(), reader.position() + 1030);
    EXPECT_NEAR(files::dominantFrequency(samples, 2, 1, 44100), 1000, 2);
    EXPECT_EQ(callback.errors.load(), 0);
}

// A short file is read to its end: everything it holds comes out, then nothing, and the position is the
// duration.
TEST_F(AsyncAudioReaderTest, ReadsToTheEndAndStopsAtTheDuration)
{
    Counting callback;
    AsyncAudioReader reader(shortFile, 0, 2, 44100, &callback);
    ASSERT_TRUE(waitFor([&] { return reader.isStarted(); }));
    std::vector<float> all;
    std::vector<float> block(882 * 2);
    ASSERT_TRUE(waitFor([&] {
        unsigned int const got = reader.read(block.data(), 882);
        all.insert(all.end(), block.begin(), block.begin() + got * 2);
        return got == 0 && reader.bufferedSampleCount() == 0 && reader.position() == reader.duration();
    }));
    EXPECT_EQ(reader.duration(), 1500u);
    EXPECT_EQ(reader.position(), 1500u);
    EXPECT_NEAR(double(all.size() / 2), 1.5 * 44100, 1);
    EXPECT_NEAR(files::dominantFrequency(all, 2, 0, 44100), 1000, 2);
    std::fill(block.begin(), block.end(), 7.0f);
    EXPECT_EQ(reader.read(block.data(), 882), 0u);
    EXPECT_EQ(block[0], 7.0f);
    EXPECT_EQ(callback.errors.load(), 0);
}

// A read asks for more than one queued frame holds, and for parts of frames: what comes out is the tone without a
// seam, whatever the sizes.
TEST_F(AsyncAudioReaderTest, ReadsAcrossFrameBoundaries)
{
    AsyncAudioReader reader(shortFile, 0, 2, 44100, nullptr);
    ASSERT_TRUE(waitFor([&] { return reader.isStarted(); }));
    waitUntilSettled(reader);
    std::vector<float> all;
    unsigned int const sizes[] = {1, 7, 3000, 940, 1, 4410, 13};
    for (int round = 0; round < 4; ++round) {
        for (unsigned int size : sizes) {
            std::vector<float> block(size * 2);
            unsigned int const got = reader.read(block.data(), size);
            EXPECT_EQ(got, size);
            all.insert(all.end(), block.begin(), block.begin() + got * 2);
        }
    }
    // A sine with no seam: each step between neighbouring samples stays within what a 1000 Hz tone of this
    // amplitude moves in one sample period.
    double largestStep = 0;
    for (std::size_t i = 2; i < all.size(); i += 2) {
        largestStep = std::max(largestStep, double(std::abs(all[i] - all[i - 2])));
    }
    EXPECT_LT(largestStep, 0.125 * 2 * M_PI * 1000 / 44100 * 1.05);
    EXPECT_EQ(all.size(), std::size_t(4) * (1 + 7 + 3000 + 940 + 1 + 4410 + 13) * 2);
}

// A reader whose file has no sound never starts: it reports the error once, and read leaves the destination as it
// was.
TEST_F(AsyncAudioReaderTest, FailedReaderReportsTheErrorAndReadsNothing)
{
    QString const video = QString::fromStdString((folder->path() / "video.mp4").string());
    files::make(video, {"-f", "lavfi", "-i", "testsrc=d=1:s=64x48"});
    Counting callback;
    AsyncAudioReader reader(video, 0, 2, 44100, &callback);
    // The error is stored before the callback hears of it: wait for both.
    ASSERT_TRUE(waitFor([&] { return reader.error() != 0 && callback.errors.load() > 0; }));
    EXPECT_EQ(reader.error(), 8);
    EXPECT_FALSE(reader.isStarted());
    EXPECT_EQ(callback.errors.load(), 1);
    EXPECT_EQ(callback.started.load(), 0);
    float samples[4] = {3, 3, 3, 3};
    EXPECT_EQ(reader.read(samples, 2), 0u);
    EXPECT_EQ(samples[0], 3.0f);
    EXPECT_EQ(samples[3], 3.0f);
}

// An already opened reader is taken over with its position, channel count and rate.
TEST_F(AsyncAudioReaderTest, AdoptsAnOpenReader)
{
    auto opened = std::make_shared<AudioReader>(longFile, 4000, 1, 22050);
    ASSERT_EQ(opened->error(), 0);
    AsyncAudioReader reader(opened, nullptr);
    EXPECT_EQ(reader.channels(), 1u);
    EXPECT_EQ(reader.sampleRate(), 22050u);
    EXPECT_EQ(reader.position(), 4000u);
    ASSERT_TRUE(waitFor([&] { return reader.bufferedSampleCount() >= 22050; }));
    std::vector<float> samples(22050);
    EXPECT_EQ(reader.read(samples.data(), 22050), 22050u);
    EXPECT_NEAR(double(reader.position()), 5000, 1);
    EXPECT_NEAR(files::dominantFrequency(samples, 1, 0, 22050), 1000, 2);
}

// Destroying a reader returns promptly whatever its thread is doing: opening the file, decoding, or waiting on a
// full buffer.
TEST_F(AsyncAudioReaderTest, DestroyingWhileReadingReturnsPromptly)
{
    for (int delayMs : {0, 1, 3, 10, 30, 200}) {
        Counting callback;
        auto reader = std::make_unique<AsyncAudioReader>(longFile, 1000, 2, 44100, &callback);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        auto const start = std::chrono::steady_clock::now();
        reader.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << delayMs;
    }
}

// The audio thread reads while the reading thread fills: every frame comes once, in order.
TEST_F(AsyncAudioReaderTest, ConcurrentReadsGetEverySampleOnce)
{
    AsyncAudioReader reader(shortFile, 0, 2, 44100, nullptr);
    std::vector<float> all;
    std::vector<float> block(441 * 2);
    auto const end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        unsigned int const got = reader.read(block.data(), 441);
        all.insert(all.end(), block.begin(), block.begin() + got * 2);
        if (got == 0 && reader.isStarted() && reader.position() == reader.duration()) {
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_NEAR(double(all.size() / 2), 1.5 * 44100, 1);
    double largestStep = 0;
    for (std::size_t i = 2; i < all.size(); i += 2) {
        largestStep = std::max(largestStep, double(std::abs(all[i] - all[i - 2])));
    }
    EXPECT_LT(largestStep, 0.125 * 2 * M_PI * 1000 / 44100 * 1.05);
}

} // namespace async_audio_reader_tests
