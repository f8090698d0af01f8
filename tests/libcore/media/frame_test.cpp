/*
 * Checks the containers a media reader fills: a video frame copies its pixels, an audio frame
 * converts 16-bit samples to floats, and a frame joins one of each with an extra object it keeps
 * alive. Most tests run a table of cases through a constructor, because that is where sizes are
 * computed and bad arguments are refused with std::invalid_argument. Zero-sized input is accepted
 * and leaves no array, which sets it apart from broken input.
 */
#include "libcore/media/audio_frame.h"
#include "libcore/media/frame.h"
#include "libcore/media/video_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <vector>

using core::media::AudioFrame;
using core::media::Frame;
using core::media::VideoFrame;

namespace {

TEST(VideoFrame, CopiesStrideTimesHeightBytes)
{
    // The copy is 64 x 3 = 192 bytes, counted by stride and not by the 15 visible pixels of a row.
    // The 17 spare bytes lie beyond what the frame should take.
    std::vector<std::uint8_t> source(64 * 3 + 17);
    // The values run from 0 to 208 without wrapping, so each byte is unique and the last copied
    // one, at index 191, has the value 191.
    std::iota(source.begin(), source.end(), std::uint8_t(0));
    VideoFrame frame(source.data(), QSize(15, 3), 64, 40, 33);

    EXPECT_EQ(frame.byteCount(), 192u);
    EXPECT_EQ(frame.stride(), 64u);
    EXPECT_EQ(frame.size(), QSize(15, 3));
    EXPECT_EQ(frame.timeStamp(), 40u);
    EXPECT_EQ(frame.duration(), 33u);
    ASSERT_NE(frame.bits(), nullptr);
    EXPECT_NE(frame.bits(), source.data());
    EXPECT_EQ(std::memcmp(frame.bits(), source.data(), 192), 0);

    // The frame owns its copy: the reader may reuse its buffer at once.
    std::fill(source.begin(), source.end(), 0);
    EXPECT_EQ(frame.bits()[191], 191);
}

TEST(VideoFrame, EmptyGeometryHoldsNoArray)
{
    // A single byte is enough as a source because a zero stride or height means nothing is read.
    // For the same reason a null source is fine in this table but refused in the next test.
    std::uint8_t byte = 1;
    struct Case
    {
        std::uint8_t const* source;
        QSize size;
        std::uint32_t stride;
    } const cases[] = {
        {&byte, QSize(4, 4), 0},
        {&byte, QSize(4, 0), 16},
        {nullptr, QSize(4, 0), 16},
        {nullptr, QSize(0, 0), 0},
    };
    for (Case const& c : cases) {
        VideoFrame frame(c.source, c.size, c.stride, 0, 0);
        EXPECT_EQ(frame.bits(), nullptr);
        EXPECT_EQ(frame.byteCount(), 0u);
    }
}

TEST(VideoFrame, RefusesBrokenPreconditions)
{
    // In the "too large" case two rows of 4294967295 bytes do not fit in 32 bits. The source has
    // 16 bytes, so the refusal has to come before any copying.
    std::vector<std::uint8_t> source(16);
    struct Case
    {
        char const* what;
        std::uint8_t const* source;
        QSize size;
        std::uint32_t stride;
        char const* message;
    } const cases[] = {
        {"null source", nullptr, QSize(4, 4), 16, "Video frame has no source pixels to copy."},
        {"negative height", source.data(), QSize(4, -1), 16, "Video frame size must not be negative."},
        {"negative width", source.data(), QSize(-4, 1), 16, "Video frame size must not be negative."},
        {"too large", source.data(), QSize(1, 2), std::numeric_limits<std::uint32_t>::max(),
         "Video frame is too large."},
    };
    for (Case const& c : cases) {
        try {
            VideoFrame frame(c.source, c.size, c.stride, 0, 0);
            // Reached when the constructor did not throw. The failure is recorded without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << " was accepted";
        } catch (std::invalid_argument const& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
    }
}

TEST(AudioFrame, ConvertsInterleavedShortsToFloats)
{
    // The divisor is 32767, so 32767 becomes exactly 1.0 while -32768 ends up slightly below -1.0
    // and is not clamped.
    std::int16_t const source[] = {0, 32767, -32767, 16384, -32768, 1};
    AudioFrame frame(source, 3, 2, 48000, 120);
    EXPECT_EQ(frame.sampleCount(), 3u);
    EXPECT_EQ(frame.channels(), 2u);
    EXPECT_EQ(frame.sampleRate(), 48000u);
    EXPECT_EQ(frame.timeStamp(), 120u);
    EXPECT_EQ(frame.byteCount(), 3u * 2u * 4u);

    float const* samples = frame.data();
    ASSERT_NE(samples, nullptr);
    EXPECT_FLOAT_EQ(samples[0], 0.0f);
    EXPECT_FLOAT_EQ(samples[1], 1.0f);
    EXPECT_FLOAT_EQ(samples[2], -1.0f);
    EXPECT_FLOAT_EQ(samples[3], 16384.0f / 32767.0f);
    EXPECT_FLOAT_EQ(samples[4], -32768.0f / 32767.0f);
    EXPECT_FLOAT_EQ(samples[5], 1.0f / 32767.0f);

    // Frame i starts i x channels floats in.
    EXPECT_EQ(frame.data(1), samples + 2);
    EXPECT_EQ(frame.data(2), samples + 4);
    // With 3 sample frames, index 3 is the end position, which may be asked for but not read;
    // index 4 is refused.
    EXPECT_EQ(frame.data(3), samples + 6);
    EXPECT_THROW(frame.data(4), std::invalid_argument);
}

TEST(AudioFrame, NullSourceGivesSilenceAndZeroCountNothing)
{
    AudioFrame silence(nullptr, 441, 2, 44100, 0);
    ASSERT_NE(silence.data(), nullptr);
    EXPECT_EQ(silence.byteCount(), 441u * 2u * 4u);
    for (std::uint32_t i = 0; i < 441u * 2u; ++i) {
        ASSERT_EQ(silence.data()[i], 0.0f) << i;
    }
    // 441 samples at 44100 a second are exactly 10 ms; the two channels do not double the
    // duration.
    EXPECT_EQ(silence.duration(), 10u);

    std::int16_t const source[] = {1, 2};
    AudioFrame empty(source, 0, 2, 44100, 0);
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.byteCount(), 0u);
    EXPECT_EQ(empty.duration(), 0u);

    // Nothing to describe, so no channel count or rate is needed either.
    AudioFrame unset(nullptr, 0, 0, 0, 0);
    EXPECT_EQ(unset.duration(), 0u);
}

TEST(AudioFrame, DurationIsWholeMilliseconds)
{
    // Fractions are cut off, not rounded: 1000 x 1000 / 44100 is 22.67 and gives 22, and 47
    // samples at 48000 are 0.98 ms and give 0.
    struct Case
    {
        std::uint32_t samples;
        std::uint32_t rate;
        std::uint32_t expected;
    } const cases[] = {
        {1000, 44100, 22},
        {44100, 44100, 1000},
        {882, 44100, 20},
        {1, 48000, 0},
        {47, 48000, 0},
        {48, 48000, 1},
        // 5,000,000 x 1000 does not fit 32 bits; the result does.
        {5000000, 8000, 625000},
    };
    for (Case const& c : cases) {
        AudioFrame frame(nullptr, c.samples, 1, c.rate, 0);
        EXPECT_EQ(frame.duration(), c.expected) << c.samples << " at " << c.rate;
    }
}

TEST(AudioFrame, RefusesSamplesWithoutChannelsRateOrRoom)
{
    // In the last case 0x80000000 x 2 channels x 4 bytes is 2^34, which would wrap to 0 in 32 bits
    // and look like an empty frame.
    struct Case
    {
        char const* what;
        std::uint32_t samples;
        std::uint32_t channels;
        std::uint32_t rate;
    } const cases[] = {
        {"no channels", 100, 0, 44100},
        {"no rate", 100, 2, 0},
        {"byte count beyond 32 bits", 0x80000000u, 2, 44100},
    };
    for (Case const& c : cases) {
        EXPECT_THROW(AudioFrame(nullptr, c.samples, c.channels, c.rate, 0), std::invalid_argument) << c.what;
    }
}

TEST(Frame, OwnsBothPartsAndKeepsTheReadersDataAlive)
{
    auto readerData = std::make_shared<std::vector<std::uint8_t>>(1024);
    std::weak_ptr<std::vector<std::uint8_t>> watch = readerData;
    std::uint8_t pixels[8] = {};
    {
        // The frame takes over both raw pointers, so the test must not delete them.
        auto* audio = new AudioFrame(nullptr, 10, 2, 44100, 5);
        auto* video = new VideoFrame(pixels, QSize(2, 1), 8, 5, 40);
        auto frame = std::make_shared<Frame>(audio, video);
        EXPECT_EQ(frame->extra(), nullptr);
        frame->setExtra(readerData);
        // From here the frame holds the last reference, so the data living on inside the block and
        // expiring after it are both the frame's doing.
        readerData.reset();
        EXPECT_EQ(frame->audioFrame(), audio);
        EXPECT_EQ(frame->videoFrame(), video);
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());

    // Either part may be missing; here there is a picture without sound.
    Frame pictureOnly(nullptr, new VideoFrame(pixels, QSize(2, 1), 8, 0, 0));
    EXPECT_EQ(pictureOnly.audioFrame(), nullptr);
    EXPECT_EQ(pictureOnly.videoFrame()->byteCount(), 8u);
}

} // namespace
