// The media layer's audio ring: wrap-around, writes beyond its capacity, reads beyond what it holds, skips and
// the counts, on two-channel frames whose values tell which frame they are.

#include "libcore/media/audio_buffer.h"

#include <gtest/gtest.h>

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
