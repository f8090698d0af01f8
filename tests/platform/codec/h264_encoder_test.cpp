// The H.264 encoder of broadcasts: its stream as ffmpeg's own parser reads it (parameter sets before every IDR
// picture, High profile, CABAC, no B slices), the key-frame rule, a producer that never waits for the coding, the
// bit rate, and sizes it cannot code.

#include "platform/av/ffmpeg_support.h"
#include "platform/codec/h264_encoder.h"
#include "tests/platform/codec/encoder_fixtures.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

using encoder_tests::RecordedUnits;
using platform::codec::H264AccessUnit;
using platform::codec::H264Encoder;
using namespace std::chrono_literals;

namespace {

// Frames are fed at a pace the encoder keeps up with, so none is dropped; the encoder holds up to this many before
// the first comes out.
constexpr std::size_t kEncoderDelay = 24;

bool accepted(H264Encoder::Queued queued)
{
    return queued != H264Encoder::Queued::Refused;
}

void feed(H264Encoder& encoder, int width, int height, int frames, int intervalMs, std::int64_t start = 0)
{
    for (int i = 0; i < frames; ++i) {
        auto picture = encoder_tests::movingPicture(width, height, i, start + std::int64_t(i) * intervalMs);
        ASSERT_TRUE(accepted(encoder.encode(std::move(picture)))) << "frame " << i;
        std::this_thread::sleep_for(8ms);
    }
}

std::vector<int> keyFrameIndices(std::vector<H264AccessUnit> const& units)
{
    std::vector<int> keys;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (encoder_tests::hasIdr(units[i])) {
            keys.push_back(int(i));
        }
    }
    return keys;
}

} // namespace

TEST(H264EncoderStream, FfmpegFindsParameterSetsBeforeEveryIdrHighProfileCabacAndNoBSlices)
{
    RecordedUnits recorder;
    int const frames = 150;
    {
        auto const encoder = encoder_tests::openH264(recorder, 320, 240, 300000, 30);
        ASSERT_TRUE(encoder->isOpen());
        feed(*encoder, 320, 240, frames, 33, 1000);
        ASSERT_TRUE(recorder.waitForUnits(frames - kEncoderDelay));
    }
    EXPECT_EQ(recorder.failureCount(), 0);
    auto const samples = recorder.units();
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str()) + "/dump.h264";
    QFile dump(path);
    ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
    std::int64_t previous = -1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        H264AccessUnit const& unit = samples[i];
        // No reordering: the output keeps the input's order and times (a frame the encoder had no time for, on a
        // loaded machine, is missing, not moved).
        EXPECT_EQ((unit.timestampMs - 1000) % 33, 0);
        EXPECT_GT(unit.timestampMs, previous);
        previous = unit.timestampMs;
        std::vector<int> types;
        EXPECT_TRUE(encoder_tests::nalTypesOfAnnexB(unit.annexB.data(), unit.annexB.size(), types))
            << "access unit " << i << " has a unit without a four-byte start code";
        EXPECT_EQ(unit.keyFrame, encoder_tests::hasIdr(unit)) << "access unit " << i;
        dump.write(reinterpret_cast<char const*>(unit.annexB.data()), qint64(unit.annexB.size()));
    }
    dump.close();
    ASSERT_TRUE(encoder_tests::hasIdr(samples.front()));

    encoder_tests::TracedStream const traced = encoder_tests::traceH264(path);
    ASSERT_EQ(traced.units.size(), samples.size());
    int idrs = 0;
    for (std::size_t i = 0; i < traced.units.size(); ++i) {
        auto const& unit = traced.units[i];
        bool const idr = std::find(unit.nalTypes.begin(), unit.nalTypes.end(), 5) != unit.nalTypes.end();
        EXPECT_EQ(idr, encoder_tests::hasIdr(samples[i])) << "access unit " << i;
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
    RecordedUnits recorder;
    {
        auto const encoder = encoder_tests::openH264(recorder, 160, 120, 0, c.frameRate);
        feed(*encoder, 160, 120, c.frames, c.intervalMs);
        ASSERT_TRUE(recorder.waitForUnits(std::size_t(c.frames) - kEncoderDelay));
    }
    auto const samples = recorder.units();
    std::vector<int> const keys = keyFrameIndices(samples);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), 0);
    // Frames are counted by their times, so that one dropped on a loaded machine does not shift the count.
    auto frameOf = [&](int output) { return int(samples[std::size_t(output)].timestampMs / c.intervalMs); };
    for (std::size_t i = 1; i < keys.size(); ++i) {
        int const gap = frameOf(keys[i]) - frameOf(keys[i - 1]);
        EXPECT_GE(gap, c.minimalGap) << "key frames " << keys[i - 1] << " and " << keys[i];
        EXPECT_LE(gap, c.maximalGap) << "key frames " << keys[i - 1] << " and " << keys[i];
        auto const seconds = double(samples[keys[i]].timestampMs - samples[keys[i - 1]].timestampMs) / 1000.0;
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

TEST(H264EncoderPacing, EncodeReturnsAtOnceWhileTheOutputIsStuckAndDropsTheOldestWaitingFrames)
{
    RecordedUnits recorder;
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    recorder.beforeUnit = [&] {
        std::unique_lock<std::mutex> guard(lock);
        entered = true;
        changed.notify_all();
        changed.wait(guard, [&] { return released; });
    };
    int fed = 0;
    int drops = 0;
    auto encode = [&](H264Encoder& encoder, int index) {
        H264Encoder::Queued const queued = encoder.encode(encoder_tests::movingPicture(320, 240, index, index * 33));
        drops += queued == H264Encoder::Queued::DroppedOldest ? 1 : 0;
        return accepted(queued);
    };
    {
        auto const made = encoder_tests::openH264(recorder, 320, 240, 0, 30);
        H264Encoder& encoder = *made;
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
            ASSERT_TRUE(encode(encoder, fed));
            std::unique_lock<std::mutex> guard(lock);
            if (changed.wait_for(guard, 20ms, [&] { return entered; })) {
                ++fed;
                break;
            }
        }
        ASSERT_TRUE(entered);
        int const burst = 30;
        int const dropsBefore = drops;
        auto const started = std::chrono::steady_clock::now();
        for (int i = 0; i < burst; ++i, ++fed) {
            EXPECT_TRUE(encode(encoder, fed));
        }
        auto const took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took, 2s) << "encode waited for the stuck output";
        // Two frames wait; the rest of the burst was dropped, and so were frames that waited already (one or two
        // when the encoder was slow to take them before it got stuck).
        int const burstDrops = drops - dropsBefore;
        EXPECT_GE(burstDrops, burst - 2);
        EXPECT_LE(burstDrops, burst);
        {
            std::lock_guard<std::mutex> guard(lock);
            released = true;
        }
        changed.notify_all();
        // The encoder goes on with the frames that waited, and with what comes after.
        for (int i = 0; i < 40; ++i, ++fed) {
            ASSERT_TRUE(encode(encoder, fed));
            std::this_thread::sleep_for(8ms);
        }
        ASSERT_TRUE(recorder.waitForUnits(std::size_t(fed - drops) - kEncoderDelay));
    }
    auto const samples = recorder.units();
    EXPECT_LE(samples.size(), std::size_t(fed - drops));
    for (std::size_t i = 1; i < samples.size(); ++i) {
        EXPECT_GT(samples[i].timestampMs, samples[i - 1].timestampMs);
    }
}

TEST(H264EncoderPacing, DestructionWithFramesWaitingEndsSoonAndNothingComesAfter)
{
    RecordedUnits recorder;
    std::chrono::steady_clock::time_point started;
    {
        auto const encoder = encoder_tests::openH264(recorder, 640, 360, 0, 30);
        for (int i = 0; i < 40; ++i) {
            EXPECT_TRUE(accepted(encoder->encode(encoder_tests::movingPicture(640, 360, i, i * 33))));
        }
        started = std::chrono::steady_clock::now();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    std::size_t const after = recorder.unitCount();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(recorder.unitCount(), after);
}

struct OpenFailureCase
{
    char const* name;
    char const* encoderName;
    int width;
    int height;
    unsigned int frameRate;
    platform::codec::H264OpenResult::Outcome outcome;
};

class H264EncoderOpenFailure : public ::testing::TestWithParam<OpenFailureCase>
{
};

TEST_P(H264EncoderOpenFailure, IsReportedWithAStatusAndEncodesNothing)
{
    OpenFailureCase const& c = GetParam();
    RecordedUnits recorder;
    H264Encoder encoder(recorder.output(), recorder.failure());
    platform::codec::H264Settings settings;
    settings.width = c.width;
    settings.height = c.height;
    settings.frameRate = c.frameRate;
    platform::codec::H264OpenResult const result = encoder.open(c.encoderName, settings);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_NE(result.status, 0);
    EXPECT_FALSE(H264Encoder::errorText(result.status).empty());
    EXPECT_FALSE(encoder.isOpen());
    int const width = std::max(2, std::min(c.width, 640));
    int const height = std::max(2, std::min(c.height, 480));
    EXPECT_EQ(encoder.encode(encoder_tests::movingPicture(width, height, 0, 0)), H264Encoder::Queued::Refused);
    EXPECT_EQ(recorder.unitCount(), 0u);
    EXPECT_EQ(recorder.failureCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, H264EncoderOpenFailure,
    ::testing::Values(
        OpenFailureCase{"NoSuchEncoder", "no-such-encoder", 320, 240, 30,
                        platform::codec::H264OpenResult::EncoderNotFound},
        // An encoder of another codec is no H.264 encoder.
        OpenFailureCase{"NotAnH264Encoder", "aac", 320, 240, 30, platform::codec::H264OpenResult::EncoderNotFound},
        OpenFailureCase{"EmptyFrame", "libx264", 0, 0, 30, platform::codec::H264OpenResult::OpenFailed},
        OpenFailureCase{"NoHeight", "libx264", 320, 0, 30, platform::codec::H264OpenResult::OpenFailed},
        OpenFailureCase{"NegativeWidth", "libx264", -320, 240, 30, platform::codec::H264OpenResult::OpenFailed},
        // 4:2:0 needs even sides.
        OpenFailureCase{"OddWidth", "libx264", 321, 240, 30, platform::codec::H264OpenResult::OpenFailed},
        OpenFailureCase{"Huge", "libx264", 100000, 100000, 30, platform::codec::H264OpenResult::OpenFailed},
        OpenFailureCase{"FrameRateBeyondAThousand", "libx264", 320, 240, 1001,
                        platform::codec::H264OpenResult::OpenFailed}),
    [](::testing::TestParamInfo<OpenFailureCase> const& info) { return std::string(info.param.name); });

TEST(H264EncoderBitRate, TheAverageFollowsTheBitRateAndZeroLeavesItToTheEncoder)
{
    // Noise costs more than any of these rates, so the rate control decides the size alone.
    auto encodedBytes = [](unsigned int bitRate) {
        RecordedUnits recorder;
        std::mt19937 random(7);
        int const frames = 90;
        {
            auto const encoder = encoder_tests::openH264(recorder, 160, 120, bitRate, 30);
            for (int i = 0; i < frames; ++i) {
                platform::codec::H264Picture picture = encoder_tests::movingPicture(160, 120, i, i * 33);
                auto* pixels = reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(picture.bgra));
                for (int p = 0; p < 160 * 120; ++p) {
                    pixels[p] = 0xff000000u | (random() & 0xffffffu);
                }
                EXPECT_TRUE(accepted(encoder->encode(std::move(picture))));
                std::this_thread::sleep_for(8ms);
            }
            EXPECT_TRUE(recorder.waitForUnits(frames - kEncoderDelay));
        }
        std::uint64_t bytes = 0;
        auto const samples = recorder.units();
        for (auto const& unit : samples) {
            bytes += unit.annexB.size();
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

namespace {

// An encoder as a movie file wants it: coded on the caller's thread on a millisecond clock, a key frame at least
// every 30 pictures, the parameter sets left to the container.
platform::codec::H264Settings containerSettings()
{
    platform::codec::H264Settings settings;
    settings.width = 320;
    settings.height = 240;
    settings.bitRate = 300000;
    settings.frameRate = 30;
    settings.callerThread = true;
    settings.millisecondTimeBase = true;
    settings.keyFrameInterval = 30;
    settings.parameterSetsInKeyFrames = false;
    return settings;
}

} // namespace

TEST(H264EncoderForContainer, CodesOnTheCallersThreadKeepsEveryPictureAndLeavesTheParameterSetsToTheContainer)
{
    RecordedUnits recorder;
    std::vector<std::thread::id> outputThreads;
    H264Encoder encoder(
        [&](H264AccessUnit&& unit) {
            outputThreads.push_back(std::this_thread::get_id());
            recorder.output()(std::move(unit));
        },
        recorder.failure());
    ASSERT_EQ(encoder.open("libx264", containerSettings()).outcome, platform::codec::H264OpenResult::Opened);
    std::vector<int> setTypes;
    std::vector<std::uint8_t> const sets = encoder.parameterSets();
    ASSERT_TRUE(encoder_tests::nalTypesOfAnnexB(sets.data(), sets.size(), setTypes));
    EXPECT_EQ(setTypes, (std::vector<int>{7, 8}));

    // As fast as the loop goes, at uneven times: nothing waits in a queue, so nothing is dropped.
    int const frames = 100;
    std::vector<std::int64_t> times;
    for (int i = 0; i < frames; ++i) {
        times.push_back(std::int64_t(i) * 33 + (i % 3) * 5);
        EXPECT_EQ(encoder.encode(encoder_tests::movingPicture(320, 240, i, times.back())),
                  H264Encoder::Queued::Accepted);
    }
    EXPECT_GT(recorder.unitCount(), std::size_t(frames) - kEncoderDelay) << "output waited for the end";
    EXPECT_TRUE(encoder.flush());
    EXPECT_EQ(encoder.encode(encoder_tests::movingPicture(320, 240, 0, 5000)), H264Encoder::Queued::Refused);
    EXPECT_FALSE(encoder.flush()) << "flushed twice";

    EXPECT_EQ(recorder.failureCount(), 0);
    std::vector<H264AccessUnit> const units = recorder.units();
    ASSERT_EQ(units.size(), std::size_t(frames));
    for (std::thread::id const& id : outputThreads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str()) + "/stream.h264";
    QFile dump(path);
    ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
    dump.write(reinterpret_cast<char const*>(sets.data()), qint64(sets.size()));
    int lastKey = -1;
    for (int i = 0; i < frames; ++i) {
        H264AccessUnit const& unit = units[std::size_t(i)];
        EXPECT_EQ(unit.timestampMs, times[std::size_t(i)]) << "unit " << i;
        std::vector<int> types;
        ASSERT_TRUE(encoder_tests::nalTypesOfAnnexB(unit.annexB.data(), unit.annexB.size(), types));
        EXPECT_EQ(std::count(types.begin(), types.end(), 7) + std::count(types.begin(), types.end(), 8), 0)
            << "parameter sets in unit " << i;
        if (unit.keyFrame) {
            EXPECT_LE(i - lastKey, 30) << "unit " << i;
            lastKey = i;
        }
        dump.write(reinterpret_cast<char const*>(unit.annexB.data()), qint64(unit.annexB.size()));
    }
    EXPECT_TRUE(units.front().keyFrame);
    EXPECT_GE(lastKey, frames - 30);
    dump.close();
    // The parameter sets once ahead of the stream are all a decoder needs.
    encoder_tests::TracedStream const traced = encoder_tests::traceH264(path);
    ASSERT_EQ(traced.units.size(), std::size_t(frames));
    std::vector<int> const& first = traced.units.front().nalTypes;
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(std::vector<int>(first.begin(), first.begin() + 2), (std::vector<int>{7, 8}));
    EXPECT_TRUE(traced.units.front().key);
}

namespace {

// What the codec library says on this thread while it lives (the caller-thread encoder codes here).
class CodecMessages
{
public:
    CodecMessages() { platform::av::ffmpeg::setThreadLogHook(&CodecMessages::keep, this); }
    ~CodecMessages() { platform::av::ffmpeg::setThreadLogHook(nullptr, nullptr); }
    std::string text;

private:
    static void keep(void* user, void*, int level, char const* format, va_list arguments)
    {
        if (level <= AV_LOG_WARNING) {
            char line[1024];
            std::vsnprintf(line, sizeof line, format, arguments);
            static_cast<CodecMessages*>(user)->text += line;
        }
    }
};

} // namespace

// On the millisecond clock a picture whose time is not after the one before is coded just past it, which the
// encoder's rate control needs (it warns of times that go back), and still comes out with its own time.
TEST(H264EncoderForContainer, ATimeNotAfterTheOneBeforeIsCodedAndKeepsItsOwnTime)
{
    RecordedUnits recorder;
    H264Encoder encoder(recorder.output(), recorder.failure());
    ASSERT_EQ(encoder.open("libx264", containerSettings()).outcome, platform::codec::H264OpenResult::Opened);
    std::vector<std::int64_t> const times = {0, 33, 33, 20, 66, 100};
    {
        CodecMessages messages;
        for (std::size_t i = 0; i < times.size(); ++i) {
            EXPECT_EQ(encoder.encode(encoder_tests::movingPicture(320, 240, int(i), times[i])),
                      H264Encoder::Queued::Accepted);
        }
        EXPECT_TRUE(encoder.flush());
        EXPECT_EQ(messages.text, "");
    }
    EXPECT_EQ(recorder.failureCount(), 0);
    std::vector<H264AccessUnit> const units = recorder.units();
    ASSERT_EQ(units.size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(units[i].timestampMs, times[i]) << "unit " << i;
    }
}

// A live encoder's flush codes on its own thread what still waits and what the encoder holds: every picture it
// accepted comes out, the last with its own time, before flush() returns.
TEST(H264EncoderWithItsThread, AFlushHandsOutEveryAcceptedPictureBeforeItReturns)
{
    RecordedUnits recorder;
    std::atomic<int> onCaller{0};
    std::thread::id const caller = std::this_thread::get_id();
    recorder.beforeUnit = [&] {
        if (std::this_thread::get_id() == caller)
            ++onCaller;
    };
    auto const encoder = encoder_tests::openH264(recorder, 320, 240, 300000, 30);
    int const frames = 40;
    int dropped = 0;
    std::int64_t lastTime = 0;
    for (int i = 0; i < frames; ++i) {
        lastTime = std::int64_t(i) * 33;
        H264Encoder::Queued const queued = encoder->encode(encoder_tests::movingPicture(320, 240, i, lastTime));
        ASSERT_NE(queued, H264Encoder::Queued::Refused);
        dropped += queued == H264Encoder::Queued::DroppedOldest ? 1 : 0;
    }
    EXPECT_TRUE(encoder->flush());
    EXPECT_EQ(recorder.units().size(), std::size_t(frames - dropped)) << dropped << " dropped";
    ASSERT_FALSE(recorder.units().empty());
    EXPECT_EQ(recorder.units().back().timestampMs, lastTime);
    EXPECT_EQ(onCaller, 0) << "coded on the caller's thread";
    EXPECT_EQ(encoder->encode(encoder_tests::movingPicture(320, 240, 0, 5000)), H264Encoder::Queued::Refused);
    EXPECT_FALSE(encoder->flush()) << "flushed twice";
    EXPECT_EQ(recorder.failureCount(), 0);
}
