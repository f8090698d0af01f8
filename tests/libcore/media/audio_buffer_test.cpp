// The media layer's audio ring: wrap-around, writes beyond its capacity, reads beyond what it holds, skips and
// the counts, on two-channel frames whose values tell which frame they are.

#include "libcore/media/audio_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

using core::media::AudioBuffer;

namespace {

// Frames first .. first + count - 1, each channel holding its frame number (and its negation on the right).
std::vector<float> frames(int first, int count)
{
    std::vector<float> values;
    for (int i = first; i < first + count; ++i) {
        values.push_back(float(i));
        values.push_back(-float(i));
    }
    return values;
}

} // namespace

TEST(MediaAudioBuffer, ReadsWhatWasWrittenInOrderAcrossTheWrap)
{
    AudioBuffer buffer(10, 2, 44100);
    EXPECT_EQ(buffer.capacity(), 10u);
    EXPECT_EQ(buffer.channels(), 2u);
    EXPECT_EQ(buffer.sampleRate(), 44100u);
    std::vector<float> out(2 * 6);
    buffer.write(frames(0, 6).data(), 6);
    ASSERT_EQ(buffer.read(out.data(), 6), 6u);
    EXPECT_EQ(out, frames(0, 6));
    // The next block runs over the end of the storage and on at its start.
    buffer.write(frames(6, 8).data(), 8, 1000);
    EXPECT_EQ(buffer.availableFrames(), 8u);
    out.resize(2 * 8);
    ASSERT_EQ(buffer.read(out.data(), 8), 8u);
    EXPECT_EQ(out, frames(6, 8));
    EXPECT_EQ(buffer.writtenFrames(), 14u);
    EXPECT_EQ(buffer.readFrames(), 14u);
}

TEST(MediaAudioBuffer, KeepsOnlyTheNewestCapacityFramesOfWhatWasNotRead)
{
    struct Case
    {
        char const* name;
        std::vector<int> writes;
        int firstKept;
    };
    Case const cases[] = {
        // One write larger than the ring: its last ten frames.
        {"oversize write", {25}, 15},
        // Unread frames and a new block that together exceed the ring: the oldest go.
        {"overflow", {7, 6}, 3},
        {"exactly full", {4, 6}, 0},
    };
    for (Case const& c : cases) {
        AudioBuffer buffer(10, 2, 44100);
        int next = 0;
        for (int count : c.writes) {
            buffer.write(frames(next, count).data(), unsigned(count));
            next += count;
        }
        int const kept = next - c.firstKept;
        EXPECT_EQ(buffer.availableFrames(), unsigned(kept)) << c.name;
        std::vector<float> out(2 * std::size_t(kept));
        EXPECT_EQ(buffer.read(out.data(), unsigned(kept)), unsigned(kept)) << c.name;
        EXPECT_EQ(out, frames(c.firstKept, kept)) << c.name;
    }
}

TEST(MediaAudioBuffer, AShortReadIsSilenceAfterTheFramesThereWere)
{
    AudioBuffer buffer(10, 2, 44100);
    buffer.write(frames(1, 3).data(), 3);
    std::vector<float> out(2 * 5, 99.0f);
    EXPECT_EQ(buffer.read(out.data(), 5), 3u);
    std::vector<float> expected = frames(1, 3);
    expected.resize(2 * 5, 0.0f);
    EXPECT_EQ(out, expected);
    // Empty: all silence, nothing read.
    std::fill(out.begin(), out.end(), 99.0f);
    EXPECT_EQ(buffer.read(out.data(), 5), 0u);
    EXPECT_EQ(out, std::vector<float>(2 * 5, 0.0f));
    EXPECT_EQ(buffer.read(nullptr, 5), 0u);
}

TEST(MediaAudioBuffer, SkipsAtMostWhatIsThere)
{
    AudioBuffer buffer(10, 2, 44100);
    buffer.write(frames(0, 8).data(), 8);
    buffer.skipSamples(3);
    EXPECT_EQ(buffer.availableFrames(), 5u);
    std::vector<float> out(2);
    buffer.read(out.data(), 1);
    EXPECT_EQ(out, frames(3, 1));
    buffer.skipSamples(100);
    EXPECT_EQ(buffer.availableFrames(), 0u);
    EXPECT_EQ(buffer.readFrames(), buffer.writtenFrames());
    // Writing goes on where it was.
    buffer.write(frames(8, 2).data(), 2);
    out.resize(4);
    EXPECT_EQ(buffer.read(out.data(), 2), 2u);
    EXPECT_EQ(out, frames(8, 2));
    // Nothing to write is no write.
    buffer.write(nullptr, 5);
    buffer.write(frames(0, 1).data(), 0);
    EXPECT_EQ(buffer.writtenFrames(), 10u);
}

TEST(MediaAudioBuffer, WriteTellsHowManyFramesItStored)
{
    struct Case
    {
        char const* name;
        unsigned capacity;
        unsigned frames;
        bool nullSamples;
        unsigned stored;
    };
    Case const cases[] = {
        {"fits", 10, 6, false, 6},
        {"larger than the ring", 10, 25, false, 10},
        {"nothing to write", 10, 0, false, 0},
        {"no samples", 10, 5, true, 0},
        {"a ring of no capacity", 0, 5, false, 0},
    };
    for (Case const& c : cases) {
        AudioBuffer buffer(c.capacity, 2, 44100);
        std::vector<float> const values = frames(0, int(c.frames));
        EXPECT_EQ(buffer.write(c.nullSamples ? nullptr : values.data(), c.frames, 1000), c.stored) << c.name;
        EXPECT_EQ(buffer.availableFrames(), c.stored) << c.name;
    }
}

// The phone's two seconds: a burst of 100,000 frames keeps the newest 88,200, and a short read after it is what was
// kept and then silence.
TEST(MediaAudioBuffer, ABurstIntoTwoSecondsKeepsTheNewestTwoSeconds)
{
    AudioBuffer buffer(88200, 2, 44100);
    unsigned stored = 0;
    for (int first = 0; first < 100000; first += 1000)
        stored += buffer.write(frames(first, 1000).data(), 1000);
    EXPECT_EQ(stored, 100000u);
    EXPECT_EQ(buffer.writtenFrames(), 100000u);
    EXPECT_EQ(buffer.availableFrames(), 88200u);
    std::vector<float> out(2 * 88200);
    ASSERT_EQ(buffer.read(out.data(), 88200), 88200u);
    EXPECT_EQ(out, frames(100000 - 88200, 88200));

    buffer.write(frames(7, 300).data(), 300);
    out.assign(2 * 1000, 99.0f);
    EXPECT_EQ(buffer.read(out.data(), 1000), 300u);
    std::vector<float> expected = frames(7, 300);
    expected.resize(2 * 1000, 0.0f);
    EXPECT_EQ(out, expected);
}

// Past 2^32 frames (27 hours at 44.1 kHz) the counters go on and the ring keeps its order.
TEST(MediaAudioBuffer, CountersPass32Bits)
{
    AudioBuffer buffer(88200, 2, 44100);
    std::uint64_t const start = (std::uint64_t(1) << 32) - 500;
    buffer.restartCountsAt(start);
    EXPECT_EQ(buffer.write(frames(0, 1000).data(), 1000, 5000), 1000u);
    EXPECT_EQ(buffer.writtenFrames(), start + 1000);
    std::vector<float> out(2 * 1000);
    ASSERT_EQ(buffer.read(out.data(), 1000), 1000u);
    EXPECT_EQ(out, frames(0, 1000));
    EXPECT_EQ(buffer.readFrames(), start + 1000);
    EXPECT_EQ(buffer.availableFrames(), 0u);
}

namespace core::audio {

// Found by the comparisons through the range's own namespace.
bool operator==(Buffer::TimeRange const& a, Buffer::TimeRange const& b)
{
    return a.start == b.start && a.end == b.end && a.frames == b.frames;
}

std::ostream& operator<<(std::ostream& out, Buffer::TimeRange const& range)
{
    return out << "{" << range.start << ", " << range.end << ", " << range.frames << "}";
}

} // namespace core::audio

// Each timed write leaves its range; reading moves the oldest range's start to the first unread frame and drops
// the ranges read through; an untimed write leaves none.
TEST(MediaAudioBuffer, TimeRangesFollowTheUnreadFrames)
{
    using Ranges = std::vector<AudioBuffer::TimeRange>;
    AudioBuffer buffer(44100, 2, 44100);
    EXPECT_EQ(buffer.timeRanges(), Ranges{});
    buffer.write(frames(0, 441).data(), 441, 1000);
    buffer.write(frames(441, 441).data(), 441, 1010);
    EXPECT_EQ(buffer.timeRanges(), (Ranges{{1000, 1010, 441}, {1010, 1020, 441}}));

    std::vector<float> out(2 * 500);
    buffer.read(out.data(), 500);
    // 59 frames of the second block read: 59 x 1000 / 44100 = 1 ms.
    EXPECT_EQ(buffer.timeRanges(), (Ranges{{1011, 1020, 382}}));
    buffer.skipSamples(382);
    EXPECT_EQ(buffer.timeRanges(), (Ranges{{1019, 1020, 0}}));

    // Untimed frames: no range of their own, so the ranges cover fewer frames than are unread and stay.
    AudioBuffer untimed(44100, 2, 44100);
    untimed.write(frames(0, 441).data(), 441);
    EXPECT_EQ(untimed.timeRanges(), Ranges{});
    untimed.write(frames(441, 441).data(), 441, 2000);
    untimed.removeIrrelevantTimestamps();
    EXPECT_EQ(untimed.timeRanges(), (Ranges{{2000, 2010, 441}}));
    // Once the untimed frames are read the timed block's range is the oldest and is trimmed as usual.
    untimed.read(out.data(), 500);
    EXPECT_EQ(untimed.timeRanges(), (Ranges{{2001, 2010, 382}}));
}

// A block larger than the ring keeps its whole duration on record, and the record is trimmed to the frames kept.
TEST(MediaAudioBuffer, AnOversizeTimedWriteIsTrimmedToWhatWasKept)
{
    using Ranges = std::vector<AudioBuffer::TimeRange>;
    AudioBuffer buffer(441, 2, 44100);
    EXPECT_EQ(buffer.write(frames(0, 882).data(), 882, 3000), 441u);
    EXPECT_EQ(buffer.timeRanges(), (Ranges{{3010, 3020, 441}}));
}
