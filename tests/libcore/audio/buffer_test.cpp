#include "libcore/audio/buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

namespace audio = core::audio;

// Mono frames counting up from first.
std::vector<float> framesFrom(unsigned frames, float first = 1.0f)
{
    std::vector<float> v(frames);
    std::iota(v.begin(), v.end(), first);
    return v;
}

TEST(TimestampedBuffer, AnOverflowingWriteKeepsTheNewestFrames)
{
    struct Case
    {
        char const* what;
        unsigned before; // frames written (and left unread) first
        unsigned count;  // then written
        unsigned stored;
        std::uint64_t readAfter;
        std::vector<float> unread;
    } const cases[] = {
        {"more than the capacity into an empty ring", 0, 12, 8, 0, {105, 106, 107, 108, 109, 110, 111, 112}},
        {"10 into 8 holding 5", 5, 10, 8, 5, {103, 104, 105, 106, 107, 108, 109, 110}},
        {"3 into 8 holding 5: fits", 5, 3, 3, 0, {1, 2, 3, 4, 5, 101, 102, 103}},
        {"3 into 8 holding 6: the oldest is dropped", 6, 3, 3, 1, {2, 3, 4, 5, 6, 101, 102, 103}},
    };
    for (Case const& c : cases) {
        audio::Buffer buffer(8, 1, 44100);
        std::vector<float> const old = framesFrom(c.before);
        if (c.before) {
            buffer.write(old.data(), c.before, 0);
        }
        std::vector<float> const fresh = framesFrom(c.count, 101);
        EXPECT_EQ(buffer.write(fresh.data(), c.count, 1000), c.stored) << c.what;
        EXPECT_EQ(buffer.writtenSamples(), c.before + c.stored) << c.what;
        EXPECT_EQ(buffer.readedSamples(), c.readAfter) << c.what;
        EXPECT_EQ(buffer.availableSamples(), unsigned(c.unread.size())) << c.what;
        std::vector<float> out(c.unread.size());
        EXPECT_EQ(buffer.read(out.data(), unsigned(out.size())), out.size()) << c.what;
        EXPECT_EQ(out, c.unread) << c.what;
    }
}

TEST(TimestampedBuffer, AnOversizedWriteKeepsItsFullDurationOnRecord)
{
    // 44100 frames (1 s) into a 100 ms ring: the last 4410 frames are kept, and the record still ends at 1 s after
    // its start, so a query right before that end meets it.
    audio::Buffer buffer(4410, 2, 44100);
    std::vector<float> second(2 * 44100);
    for (unsigned f = 0; f < 44100; ++f) {
        second[2 * f] = float(f);
        second[2 * f + 1] = -float(f);
    }
    EXPECT_EQ(buffer.write(second.data(), 44100, 5000), 4410u);
    EXPECT_TRUE(buffer.isIntersectWithTimeRange(5999, 6000));
    EXPECT_TRUE(buffer.isIntersectWithTimeRange(6000, 7000));
    EXPECT_FALSE(buffer.isIntersectWithTimeRange(6001, 7000));

    // The oldest unread frame is frame 39690 of the block, 900 ms after its start.
    std::vector<float> out(2 * 10);
    long long stamp = -1;
    EXPECT_EQ(buffer.read(out.data(), 10, &stamp), 10u);
    EXPECT_EQ(stamp, 5900);
    EXPECT_EQ(out[0], 39690.0f);
    EXPECT_EQ(out[1], -39690.0f);
}

TEST(TimestampedBuffer, AShortReadIsPaddedWithSilence)
{
    audio::Buffer buffer(4410, 2, 44100);
    std::vector<float> block(2 * 300);
    for (unsigned i = 0; i < block.size(); ++i) {
        block[i] = 0.001f * float(i + 1);
    }
    buffer.write(block.data(), 300, 0);
    std::vector<float> out(2 * 882, 9.0f);
    EXPECT_EQ(buffer.read(out.data(), 882), 300u);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 600), block);
    EXPECT_EQ(std::vector<float>(out.begin() + 600, out.end()), std::vector<float>(2 * 582, 0.0f));
    EXPECT_EQ(buffer.availableSamples(), 0u);

    // Empty: all silence, nothing taken.
    std::vector<float> again(2 * 882, 9.0f);
    EXPECT_EQ(buffer.read(again.data(), 882), 0u);
    EXPECT_EQ(again, std::vector<float>(2 * 882, 0.0f));
}

TEST(TimestampedBuffer, WritesAndReadsWrapAroundTheRingsEnd)
{
    // Six frames written and read put the next write at position 6 of 8: two frames at the end, three at the start.
    audio::Buffer buffer(8, 2, 44100);
    std::vector<float> const first = framesFrom(12);
    std::vector<float> out(12);
    buffer.write(first.data(), 6, 0);
    buffer.read(out.data(), 6);
    std::vector<float> const second = framesFrom(10, 100);
    EXPECT_EQ(buffer.write(second.data(), 5, 10), 5u);
    std::vector<float> wrapped(10);
    EXPECT_EQ(buffer.read(wrapped.data(), 5), 5u);
    EXPECT_EQ(wrapped, second);
}

TEST(TimestampedBuffer, ReportsTheTimeOfTheFirstFrameRead)
{
    audio::Buffer buffer(44100, 2, 44100);
    std::vector<float> const block(2 * 441, 0.5f);
    buffer.write(block.data(), 441, 1000);
    buffer.write(block.data(), 441, 1010);

    std::vector<float> out(2 * 500);
    long long stamp = 0;
    EXPECT_EQ(buffer.read(out.data(), 500, &stamp), 500u);
    EXPECT_EQ(stamp, 1000);
    // 59 frames of the second block were read: it now starts at 1010 + 59 x 1000 / 44100 = 1011, with 382 frames;
    // the first record is gone, so its range no longer meets a query.
    EXPECT_FALSE(buffer.isIntersectWithTimeRange(990, 1009));
    EXPECT_TRUE(buffer.isIntersectWithTimeRange(1011, 1011));
    EXPECT_FALSE(buffer.isIntersectWithTimeRange(1000, 1010));
    EXPECT_EQ(buffer.read(out.data(), 100, &stamp), 100u);
    EXPECT_EQ(stamp, 1011);

    // Each step moves the start by its own truncated milliseconds: 1011 + 100 x 1000 / 44100 = 1013, and once all is
    // read 1013 + 282 x 1000 / 44100 = 1019, the time after the last frame that an empty buffer then reports.
    EXPECT_EQ(buffer.read(out.data(), 282, &stamp), 282u);
    EXPECT_EQ(stamp, 1013);
    EXPECT_EQ(buffer.read(out.data(), 10, &stamp), 0u);
    EXPECT_EQ(stamp, 1019);

    // A fresh buffer knows no time: the given value stays.
    audio::Buffer fresh(100, 2, 44100);
    stamp = 77;
    fresh.read(out.data(), 10, &stamp);
    EXPECT_EQ(stamp, 77);
}

TEST(TimestampedBuffer, ReadsAndSkipsWithoutATimeStillTrimTheRecords)
{
    audio::Buffer buffer(44100, 1, 44100);
    std::vector<float> const block(441, 0.5f);
    buffer.write(block.data(), 441, 1000);
    buffer.write(block.data(), 441, 1010);
    std::vector<float> out(500);
    buffer.read(out.data(), 500);
    EXPECT_FALSE(buffer.isIntersectWithTimeRange(1000, 1010));

    // Skipping more than there is empties the buffer without passing the written count.
    buffer.skipSamples(1000);
    EXPECT_EQ(buffer.availableSamples(), 0u);
    EXPECT_EQ(buffer.readedSamples(), 882u);
    EXPECT_EQ(buffer.writtenSamples(), 882u);
    long long stamp = 0;
    buffer.read(out.data(), 1, &stamp);
    EXPECT_EQ(stamp, 1019); // 1011 + 382 x 1000 / 44100

    // A partial skip moves the time like a read.
    buffer.write(block.data(), 441, 2000);
    buffer.skipSamples(100);
    EXPECT_EQ(buffer.availableSamples(), 341u);
    buffer.read(out.data(), 1, &stamp);
    EXPECT_EQ(stamp, 2002); // 2000 + 100 x 1000 / 44100
}

TEST(TimestampedBuffer, RangesMeetWhenTheyTouch)
{
    audio::Buffer buffer(100, 1, 1000); // 1 frame per millisecond
    std::vector<float> const block(10, 0.0f);
    buffer.write(block.data(), 10, 100); // [100, 110]
    struct Case
    {
        long long start, end;
        bool meets;
    } const cases[] = {
        {110, 120, true}, {90, 100, true}, {103, 105, true}, {50, 200, true}, {111, 120, false}, {90, 99, false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(buffer.isIntersectWithTimeRange(c.start, c.end), c.meets) << c.start << ".." << c.end;
        EXPECT_EQ(buffer.isRangesIntersect(100, 110, c.start, c.end), c.meets) << c.start << ".." << c.end;
    }
}

TEST(TimestampedBuffer, ResetKeepsTheCapacityANewSizeOfZeroHoldsNothing)
{
    audio::Buffer buffer(8, 2, 44100);
    std::vector<float> const block = framesFrom(10);
    buffer.write(block.data(), 5, 100);
    buffer.reset();
    EXPECT_EQ(buffer.availableSamples(), 0u);
    EXPECT_EQ(buffer.writtenSamples(), 0u);
    EXPECT_EQ(buffer.readedSamples(), 0u);
    EXPECT_EQ(buffer.maximumSamples(), 8u);
    EXPECT_FALSE(buffer.isIntersectWithTimeRange(0, 1000));
    EXPECT_EQ(buffer.write(block.data(), 5, 100), 5u);

    buffer.resetWithNewSize(0);
    EXPECT_EQ(buffer.maximumSamples(), 0u);
    EXPECT_EQ(buffer.availableSamples(), 0u);
    EXPECT_EQ(buffer.writtenSamples(), 0u);
    EXPECT_EQ(buffer.readedSamples(), 0u);
    // Without storage nothing is taken in, and a read is silence.
    EXPECT_EQ(buffer.write(block.data(), 5, 100), 0u);
    std::vector<float> out(4, 9.0f);
    EXPECT_EQ(buffer.read(out.data(), 2), 0u);
    EXPECT_EQ(out, std::vector<float>(4, 0.0f));

    buffer.resetWithNewSize(3);
    EXPECT_EQ(buffer.write(block.data(), 5, 100), 3u);
    std::vector<float> three(6);
    EXPECT_EQ(buffer.read(three.data(), 3), 3u);
    EXPECT_EQ(three, (std::vector<float>{5, 6, 7, 8, 9, 10}));
}

// The counts pass 2^32 after about 27 hours at 44100 Hz; the ring positions (counts modulo a capacity that is no
// power of two) must go on without a jump, and the times with them. The reader lags behind the writer, so unread
// frames written before the counts pass 2^32 and after it lie in the ring together. A rate of 1000 frames a second
// makes every frame one millisecond, so the time of each read is exactly the index of its first frame.
TEST(TimestampedBuffer, KeepsOrderAndTimeWhenTheCountsPass2To32)
{
    unsigned const capacity = 4410;
    audio::Buffer buffer(capacity, 2, 1000);
    std::uint64_t const start = (std::uint64_t(1) << 32) - 3000;
    buffer.restartCountsAt(start);
    EXPECT_EQ(buffer.writtenSamples(), start);
    EXPECT_EQ(buffer.availableSamples(), 0u);

    float next = 0.0f;
    float expected = 0.0f;
    std::vector<float> in(2 * 882);
    std::vector<float> out(2 * 700);
    for (int block = 0; block < 20; ++block) {
        for (unsigned f = 0; f < 882; ++f) {
            in[2 * f] = next;
            in[2 * f + 1] = -next;
            next += 1.0f;
        }
        ASSERT_EQ(buffer.write(in.data(), 882, 882LL * block), 882u);
        long long stamp = -1;
        ASSERT_EQ(buffer.read(out.data(), 700, &stamp), 700u);
        EXPECT_EQ(stamp, 700LL * block);
        for (unsigned f = 0; f < 700; ++f) {
            ASSERT_EQ(out[2 * f], expected) << "block " << block << ", frame " << f;
            ASSERT_EQ(out[2 * f + 1], -expected);
            expected += 1.0f;
        }
        ASSERT_EQ(buffer.availableSamples(), 182u * (block + 1));
    }
    EXPECT_EQ(buffer.writtenSamples(), start + 20 * 882);
    EXPECT_GT(buffer.readedSamples(), std::uint64_t(1) << 32);
}

} // namespace
