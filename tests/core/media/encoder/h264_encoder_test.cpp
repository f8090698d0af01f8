// The H.264 encoder of broadcasts: its stream as ffmpeg's own parser reads it (parameter sets before every IDR
// picture, High profile, CABAC, no B slices), the key-frame rule, a producer that never waits for the coding, and
// bad sizes, encoders and frames.

#include "core/media/encoder/h264_encoder.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/sample.h"
#include "tests/core/media/encoder/encoder_fixtures.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_messages.h"
#include "tests/support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

using core::media::Sample;
using core::media::encoder::H264Encoder;
using encoder_tests::RecordingCallback;
using namespace std::chrono_literals;

namespace {

// Frames are fed at a pace the encoder keeps up with, so none is dropped; the encoder holds up to this many before
// the first comes out.
constexpr std::size_t kEncoderDelay = 24;

void feed(H264Encoder& encoder, int width, int height, int frames, int intervalMs, std::int64_t start = 0)
{
    for (int i = 0; i < frames; ++i) {
        auto const sample = encoder_tests::videoSample(width, height, i, start + std::int64_t(i) * intervalMs);
        ASSERT_TRUE(encoder.compress(sample.get())) << "frame " << i;
        std::this_thread::sleep_for(8ms);
    }
}

std::vector<int> keyFrameIndices(std::vector<std::shared_ptr<Sample>> const& samples)
{
    std::vector<int> keys;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (encoder_tests::isKeyFrame(*samples[i])) {
            keys.push_back(int(i));
        }
    }
    return keys;
}

} // namespace

TEST(H264EncoderStream, FfmpegFindsParameterSetsBeforeEveryIdrHighProfileCabacAndNoBSlices)
{
    RecordingCallback callback;
    int const frames = 150;
    {
        H264Encoder encoder(&callback, 320, 240, 300000, 30);
        ASSERT_TRUE(encoder.hasSession());
        EXPECT_EQ(encoder.codec(), core::media::Codec::H264);
        feed(encoder, 320, 240, frames, 33, 1000);
        ASSERT_TRUE(callback.waitForSamples(frames - kEncoderDelay));
    }
    EXPECT_EQ(callback.errorCount(), 0);
    auto const samples = callback.samples();
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str()) + "/dump.h264";
    QFile dump(path);
    ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
    std::int64_t previous = -1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        Sample const& sample = *samples[i];
        EXPECT_EQ(sample.type, core::media::SampleType::EncodedVideo);
        EXPECT_EQ(sample.duration, 0ms);
        // No reordering: the output keeps the input's order and times (a frame the encoder had no time for, on a
        // loaded machine, is missing, not moved).
        EXPECT_EQ((sample.timestamp.count() - 1000) % 33, 0);
        EXPECT_GT(sample.timestamp.count(), previous);
        previous = sample.timestamp.count();
        std::vector<int> types;
        EXPECT_TRUE(encoder_tests::nalTypesOfAnnexB(sample.data(), std::size_t(sample.length()), types))
            << "access unit " << i << " has a unit without a four-byte start code";
        dump.write(reinterpret_cast<char const*>(sample.data()), qint64(sample.length()));
    }
    dump.close();
    ASSERT_TRUE(encoder_tests::isKeyFrame(*samples.front()));

    encoder_tests::TracedStream const traced = encoder_tests::traceH264(path);
    ASSERT_EQ(traced.units.size(), samples.size());
    int idrs = 0;
    for (std::size_t i = 0; i < traced.units.size(); ++i) {
        auto const& unit = traced.units[i];
        bool const idr = std::find(unit.nalTypes.begin(), unit.nalTypes.end(), 5) != unit.nalTypes.end();
        EXPECT_EQ(idr, encoder_tests::isKeyFrame(*samples[i])) << "access unit " << i;
        if (idr) {
            ++idrs;
            ASSERT_GE(unit.nalTypes.size(), 3u);
            EXPECT_EQ(unit.nalTypes[0], 7) << "access unit " << i;
            EXPECT_EQ(unit.nalTypes[1], 8) << "access unit " << i;
        } else {
            EXPECT_EQ(std::count(unit.nalTypes.begin(), unit.nalTypes.end(), 7), 0) << "access unit " << i;
        }
        for (int type : unit.sliceTypes) {
            EXPECT_NE(type % 5, 1) << "B slice in access unit " << i;
        }
    }
    EXPECT_GE(idrs, 2);
    // And ffmpeg's decoder takes every picture without a complaint.
    EXPECT_EQ(encoder_tests::runTool(test_support::ffmpegProgram(),
                                     {"-v", "error", "-nostdin", "-f", "h264", "-i", path, "-f", "null", "-"}),
              QByteArray());
    ASSERT_FALSE(traced.profiles.empty());
    for (int profile : traced.profiles) {
        EXPECT_EQ(profile, 100);
    }
    ASSERT_FALSE(traced.entropyModes.empty());
    for (int mode : traced.entropyModes) {
        EXPECT_EQ(mode, 1);
    }
}

struct KeyFrameCase
{
    char const* name;
    unsigned int frameRate;
    int intervalMs;
    int frames;
    // Bounds on the distance between consecutive key frames, in frames.
    int minimalGap;
    int maximalGap;
};

class H264EncoderKeyFrames : public ::testing::TestWithParam<KeyFrameCase>
{
};

TEST_P(H264EncoderKeyFrames, ComeAtMostTwoSecondsAndTwiceTheFrameRateApart)
{
    KeyFrameCase const& c = GetParam();
    RecordingCallback callback;
    {
        H264Encoder encoder(&callback, 160, 120, 0, c.frameRate);
        feed(encoder, 160, 120, c.frames, c.intervalMs);
        ASSERT_TRUE(callback.waitForSamples(std::size_t(c.frames) - kEncoderDelay));
    }
    auto const samples = callback.samples();
    std::vector<int> const keys = keyFrameIndices(samples);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), 0);
    // Frames are counted by their times, so that one dropped on a loaded machine does not shift the count.
    auto frameOf = [&](int output) { return int(samples[std::size_t(output)]->timestamp.count() / c.intervalMs); };
    for (std::size_t i = 1; i < keys.size(); ++i) {
        int const gap = frameOf(keys[i]) - frameOf(keys[i - 1]);
        EXPECT_GE(gap, c.minimalGap) << "key frames " << keys[i - 1] << " and " << keys[i];
        EXPECT_LE(gap, c.maximalGap) << "key frames " << keys[i - 1] << " and " << keys[i];
        auto const seconds = (samples[keys[i]]->timestamp - samples[keys[i - 1]]->timestamp).count() / 1000.0;
        EXPECT_LE(seconds, 2.0);
    }
    // The last key frame is no further than the rule allows from the end of what came out.
    EXPECT_LE(frameOf(int(samples.size()) - 1) - frameOf(keys.back()), c.maximalGap);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, H264EncoderKeyFrames,
    ::testing::Values(
        // Frames as fast as the rate says: the frame count (60) comes first, just before the two seconds.
        KeyFrameCase{"ThirtyFramesPerSecond", 30, 33, 200, 55, 60},
        // Frames slower than the rate says: two seconds come first, after 20 frames of 100 ms.
        KeyFrameCase{"SlowerThanTheRate", 30, 100, 90, 19, 20},
        // The frame count limit is 120 here, so only the time makes key frames.
        KeyFrameCase{"SixtyFramesPerSecond", 60, 17, 200, 110, 118}, KeyFrameCase{"NoFrameRate", 0, 33, 50, 1, 1}),
    [](::testing::TestParamInfo<KeyFrameCase> const& info) { return std::string(info.param.name); });

TEST(H264EncoderPacing, CompressReturnsAtOnceWhileTheOutputIsStuckAndDropsTheOldestWaitingFrames)
{
    RecordingCallback callback;
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    callback.beforeSample = [&] {
        std::unique_lock<std::mutex> guard(lock);
        entered = true;
        changed.notify_all();
        changed.wait(guard, [&] { return released; });
    };
    test_support::QtMessages debug(QtDebugMsg);
    int fed = 0;
    {
        H264Encoder encoder(&callback, 320, 240, 0, 30);
        // Also when an assertion ends the test early: the encoder's destructor waits for its thread.
        std::shared_ptr<void> const releaseOnExit(nullptr, [&](void*) {
            {
                std::lock_guard<std::mutex> guard(lock);
                released = true;
            }
            changed.notify_all();
        });
        // Until the encoder's thread is inside the callback, held there.
        for (; fed < 60; ++fed) {
            auto const sample = encoder_tests::videoSample(320, 240, fed, fed * 33);
            ASSERT_TRUE(encoder.compress(sample.get()));
            std::unique_lock<std::mutex> guard(lock);
            if (changed.wait_for(guard, 20ms, [&] { return entered; })) {
                ++fed;
                break;
            }
        }
        ASSERT_TRUE(entered);
        int const burst = 30;
        auto const started = std::chrono::steady_clock::now();
        for (int i = 0; i < burst; ++i, ++fed) {
            auto const sample = encoder_tests::videoSample(320, 240, fed, fed * 33);
            EXPECT_TRUE(encoder.compress(sample.get()));
        }
        auto const took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took, 2s) << "compress waited for the stuck output";
        // Two frames wait; the rest of the burst was dropped, and so were frames that waited already (one or two
        // when the encoder was slow to take them before it got stuck).
        int const burstDrops = int(debug.lines().count("framed dropped!"));
        EXPECT_GE(burstDrops, burst - 2);
        EXPECT_LE(burstDrops, burst);
        {
            std::lock_guard<std::mutex> guard(lock);
            released = true;
        }
        changed.notify_all();
        // The encoder goes on with the frames that waited, and with what comes after.
        feed(encoder, 320, 240, 40, 33, fed * 33);
        fed += 40;
        ASSERT_TRUE(callback.waitForSamples(std::size_t(fed - burstDrops) - kEncoderDelay));
    }
    int const drops = int(debug.lines().count("framed dropped!"));
    auto const samples = callback.samples();
    EXPECT_LE(samples.size(), std::size_t(fed - drops));
    for (std::size_t i = 1; i < samples.size(); ++i) {
        EXPECT_GT(samples[i]->timestamp, samples[i - 1]->timestamp);
    }
}

TEST(H264EncoderPacing, DestructionWithFramesWaitingEndsSoonAndNothingComesAfter)
{
    RecordingCallback callback;
    std::chrono::steady_clock::time_point started;
    {
        H264Encoder encoder(&callback, 640, 360, 0, 30);
        for (int i = 0; i < 40; ++i) {
            auto const sample = encoder_tests::videoSample(640, 360, i, i * 33);
            EXPECT_TRUE(encoder.compress(sample.get()));
        }
        started = std::chrono::steady_clock::now();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    std::size_t const after = callback.sampleCount();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(callback.sampleCount(), after);
}

struct OpenFailureCase
{
    char const* name;
    unsigned int width;
    unsigned int height;
    std::vector<std::string> ids;
    char const* logged;
};

class H264EncoderOpenFailure : public ::testing::TestWithParam<OpenFailureCase>
{
};

TEST_P(H264EncoderOpenFailure, ReportsOnErrorOnceLogsTheAttemptsAndEncodesNothing)
{
    OpenFailureCase const& c = GetParam();
    RecordingCallback callback;
    bool compressed = true;
    bool hasSession = true;
    auto const records = test_support::recordsLoggedBy([&] {
        H264Encoder encoder(&callback, c.width, c.height, 0, 30, c.ids);
        hasSession = encoder.hasSession();
        auto const sample = encoder_tests::videoSample(std::max(2u, std::min(c.width, 640u)),
                                                       std::max(2u, std::min(c.height, 480u)), 0, 0);
        compressed = encoder.compress(sample.get());
    });
    EXPECT_FALSE(hasSession);
    EXPECT_FALSE(compressed);
    EXPECT_EQ(callback.errorCount(), 1);
    EXPECT_EQ(callback.sampleCount(), 0u);
    for (std::string const& id : c.ids) {
        EXPECT_EQ(encoder_tests::countContaining(records, "Attempt to create H264 encoder with id: " + id), 1u) << id;
    }
    EXPECT_EQ(encoder_tests::countContaining(records, c.logged), c.ids.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, H264EncoderOpenFailure,
    ::testing::Values(
        OpenFailureCase{"NoSuchEncoder", 320, 240, {"no-such-encoder"}, "H.264 Encoder: Failed to find encoder"},
        // An encoder of another codec is no H.264 encoder.
        OpenFailureCase{"NotAnH264Encoder", 320, 240, {"aac"}, "H.264 Encoder: Failed to find encoder"},
        OpenFailureCase{"EmptyFrame",
                        0,
                        0,
                        {"libx264"},
                        "H.264 Encoder: Failed to create compression session with hardware encoder, status: "},
        OpenFailureCase{"NoHeight",
                        320,
                        0,
                        {"libx264"},
                        "H.264 Encoder: Failed to create compression session with hardware encoder, status: "},
        // 4:2:0 needs even sides.
        OpenFailureCase{"OddWidth",
                        321,
                        240,
                        {"libx264"},
                        "H.264 Encoder: Failed to create compression session with hardware encoder, status: "},
        OpenFailureCase{"Huge",
                        100000,
                        100000,
                        {"libx264"},
                        "H.264 Encoder: Failed to create compression session with hardware encoder, status: "},
        OpenFailureCase{"BeyondInt",
                        4294967294u,
                        240,
                        {"libx264"},
                        "H.264 Encoder: Failed to create compression session with hardware encoder, status: "}),
    [](::testing::TestParamInfo<OpenFailureCase> const& info) { return std::string(info.param.name); });

TEST(H264EncoderOpen, TriesTheEncodersInOrderUntilOneOpens)
{
    RecordingCallback callback;
    auto const records = test_support::recordsLoggedBy([&] {
        H264Encoder encoder(&callback, 160, 120, 0, 30, {"no-such-encoder", "libx264", "libx264rgb"});
        EXPECT_TRUE(encoder.hasSession());
    });
    EXPECT_EQ(callback.errorCount(), 0);
    EXPECT_EQ(encoder_tests::countContaining(records, "Attempt to create H264 encoder with id: no-such-encoder"), 1u);
    EXPECT_EQ(encoder_tests::countContaining(records, "Attempt to create H264 encoder with id: libx264"), 1u);
    // The search ends at the first that opens.
    EXPECT_EQ(encoder_tests::countContaining(records, "with id: libx264rgb"), 0u);
}

TEST(H264EncoderFrames, BadFramesFailAloneAndRawBytesEncodeLikeImages)
{
    RecordingCallback callback;
    test_support::QtMessages debug(QtDebugMsg);
    {
        H264Encoder encoder(&callback, 160, 120, 0, 30);
        EXPECT_FALSE(encoder.compress(nullptr));
        auto const wrongSize = encoder_tests::videoSample(320, 240, 0, 0);
        EXPECT_FALSE(encoder.compress(wrongSize.get()));
        Sample tooShort(std::uint64_t(160 * 120 * 4 - 1));
        tooShort.type = core::media::SampleType::Video;
        tooShort.width = 160;
        tooShort.height = 120;
        EXPECT_FALSE(encoder.compress(&tooShort));
        Sample negative(std::uint64_t(16));
        negative.width = -160;
        negative.height = -120;
        EXPECT_FALSE(encoder.compress(&negative));
        auto const eightBit = std::make_shared<core::media::ImageSample>(QImage(160, 120, QImage::Format_Grayscale8));
        Sample grey(eightBit);
        EXPECT_FALSE(encoder.compress(&grey));
        EXPECT_EQ(callback.sampleCount(), 0u);

        // A frame given as its own bytes: the sample goes as soon as compress returns, the encoding later.
        for (int i = 0; i < 50; ++i) {
            auto frame = encoder_tests::movingFrame(160, 120, i);
            auto raw = std::make_unique<Sample>(std::uint64_t(160 * 120 * 4));
            std::memcpy(raw->data(), frame->image().constBits(), std::size_t(raw->length()));
            raw->type = core::media::SampleType::Video;
            raw->width = 160;
            raw->height = 120;
            raw->timestamp = std::chrono::milliseconds(i * 33);
            EXPECT_TRUE(encoder.compress(raw.get()));
            raw.reset();
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(callback.waitForSamples(50 - kEncoderDelay));
    }
    EXPECT_EQ(debug.lines().count("VTCompressionSession: frame is null"), 1);
    EXPECT_EQ(debug.lines().count("VTCompressionSession: CVPixelBuffer error"), 4);
    EXPECT_TRUE(encoder_tests::isKeyFrame(*callback.samples().front()));
}

TEST(H264EncoderBitRate, TheAverageFollowsTheBitRateAndZeroLeavesItToTheEncoder)
{
    // Noise costs more than any of these rates, so the rate control decides the size alone.
    auto encodedBytes = [](unsigned int bitRate) {
        RecordingCallback callback;
        std::mt19937 random(7);
        int const frames = 90;
        {
            H264Encoder encoder(&callback, 160, 120, bitRate, 30);
            for (int i = 0; i < frames; ++i) {
                QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
                auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
                for (int p = 0; p < 160 * 120; ++p) {
                    pixels[p] = 0xff000000u | (random() & 0xffffffu);
                }
                Sample sample(std::make_shared<core::media::ImageSample>(image));
                sample.timestamp = std::chrono::milliseconds(i * 33);
                EXPECT_TRUE(encoder.compress(&sample));
                std::this_thread::sleep_for(8ms);
            }
            EXPECT_TRUE(callback.waitForSamples(frames - kEncoderDelay));
        }
        std::uint64_t bytes = 0;
        auto const samples = callback.samples();
        for (auto const& sample : samples) {
            bytes += sample->length();
        }
        // Bits per second over the frames that came out.
        return double(bytes) * 8.0 * 30.0 / double(samples.size());
    };
    double const low = encodedBytes(200000);
    double const high = encodedBytes(800000);
    double const unset = encodedBytes(0);
    EXPECT_GT(low, 200000 * 0.6);
    EXPECT_LT(low, 200000 * 1.5);
    EXPECT_GT(high, 800000 * 0.6);
    EXPECT_LT(high, 800000 * 1.5);
    // Without a bit rate the encoder keeps a quality, which noise makes far dearer than either.
    EXPECT_GT(unset, high * 1.5);
}
