/*
 * Checks an audio sliding window, a ring queue and a delay line against small signals whose
 * results can be worked out by hand and compared for exact equality. Counts given to these classes
 * are in frames, while the vectors hold interleaved values, so a stereo vector is twice as long as
 * its frame count. Every test builds its own objects, so the order of the tests does not matter.
 */
#include "libcore/audio/delay_line.h"
#include "libcore/audio/queue.h"
#include "libcore/audio/sliding_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace helpers = core::audio::helpers;

namespace {

// Copies the whole window, frames times channels values with the oldest frame first, so one
// comparison covers both content and order.
std::vector<float> windowOf(helpers::Buffer const& buffer)
{
    return std::vector<float>(buffer.samples(), buffer.samples() + buffer.sampleCount() * buffer.channels());
}

// Gives first, first + 1 and so on. Whole numbers this small are exact in a float, which is why
// the tests can compare with ==.
std::vector<float> countingFrom(unsigned values, float first = 1.0f)
{
    std::vector<float> v(values);
    std::iota(v.begin(), v.end(), first);
    return v;
}

TEST(SlidingBuffer, PushingShiftsTheOldestFramesOut)
{
    struct Case
    {
        char const* what;
        std::vector<float> pushed; // mono frames
        std::vector<float> expected;
    } const cases[] = {
        {"two into 1 2 3 4", {5, 6}, {3, 4, 5, 6}},
        {"one", {5}, {2, 3, 4, 5}},
        {"as many as it holds", {5, 6, 7, 8}, {5, 6, 7, 8}},
        {"more than it holds: the last four", {1, 2, 3, 4, 5, 6}, {3, 4, 5, 6}},
        {"none", {}, {1, 2, 3, 4}},
    };
    for (Case const& c : cases) {
        helpers::Buffer buffer(4, 1);
        std::vector<float> const start = {1, 2, 3, 4};
        buffer.pushAndShift(start.data(), 4);
        // For the case "none" data() belongs to an empty vector and may be null, so a push of 0
        // frames must not read through it.
        buffer.pushAndShift(c.pushed.data(), unsigned(c.pushed.size()));
        EXPECT_EQ(windowOf(buffer), c.expected) << c.what;
    }
}

TEST(SlidingBuffer, StartsSilentKeepsFramesWholeAndFillsWithAValue)
{
    helpers::Buffer buffer(3, 2);
    EXPECT_EQ(buffer.sampleCount(), 3u);
    EXPECT_EQ(buffer.channels(), 2u);
    EXPECT_EQ(windowOf(buffer), std::vector<float>(6, 0.0f));

    // Stereo: n counts frames, and both values of a frame move together.
    std::vector<float> const frames = {1, -1, 2, -2};
    buffer.pushAndShift(frames.data(), 2);
    EXPECT_EQ(windowOf(buffer), (std::vector<float>{0, 0, 1, -1, 2, -2}));

    // This overload takes a value in place of a pointer and writes it to both channels of n new
    // frames: one frame of 0.5 pushes out the silent frame left at the front.
    buffer.pushAndShift(0.5f, 1);
    EXPECT_EQ(windowOf(buffer), (std::vector<float>{1, -1, 2, -2, 0.5f, 0.5f}));
    buffer.pushAndShift(0.0f, 3); // clears it
    EXPECT_EQ(windowOf(buffer), std::vector<float>(6, 0.0f));
    // Seven frames into a window of three: a fill longer than the window ends up as a full window
    // of the value.
    buffer.pushAndShift(0.25f, 7);
    EXPECT_EQ(windowOf(buffer), std::vector<float>(6, 0.25f));
}

TEST(Queue, RefusesAnEmptyShapeCapacityFirst)
{
    struct Case
    {
        unsigned capacity;
        unsigned channels;
        char const* message;
    } const cases[] = {
        {0, 2, "Parametr \"maximumSampleCount\" must be more then 0."},
        {0, 0, "Parametr \"maximumSampleCount\" must be more then 0."},
        {4, 0, "Parametr \"channels\" must be more then 0."},
    };
    for (Case const& c : cases) {
        try {
            helpers::Queue queue(c.capacity, c.channels);
            // Reached only when the constructor does not throw. An exception of another type
            // passes the catch below and fails the test too.
            ADD_FAILURE() << c.capacity << " x " << c.channels << " was accepted";
        } catch (std::invalid_argument const& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(Queue, AFullQueueDropsTheNewestAndAnEmptyOneReadsSilence)
{
    helpers::Queue queue(4, 2);
    EXPECT_EQ(queue.maximumSampleCount(), 4u);
    EXPECT_EQ(queue.channels(), 2u);
    EXPECT_EQ(queue.unusedSampleCount(), 4u);

    std::vector<float> const six = countingFrom(12);
    // Six frames meet room for four: values 1 to 8 go in, 9 to 12 are dropped, and the return
    // value tells the caller how many frames were taken.
    EXPECT_EQ(queue.push(six.data(), 6), 4u);
    EXPECT_EQ(queue.availableSampleCount(), 4u);
    EXPECT_EQ(queue.unusedSampleCount(), 0u);
    EXPECT_EQ(queue.push(six.data(), 1), 0u);

    // Prefilled with 9 so that zeros written by pop() can be told from values it never touched.
    // Six frames are asked for and four are there, so the last four values must become 0.
    std::vector<float> out(12, 9.0f);
    EXPECT_EQ(queue.pop(out.data(), 6), 4u);
    std::vector<float> expected = countingFrom(8);
    expected.resize(12, 0.0f);
    EXPECT_EQ(out, expected);

    // Empty: silence and 0.
    std::vector<float> more(4, 9.0f);
    EXPECT_EQ(queue.pop(more.data(), 2), 0u);
    EXPECT_EQ(more, std::vector<float>(4, 0.0f));

    // Clear empties it.
    queue.push(six.data(), 3);
    queue.clear();
    EXPECT_EQ(queue.availableSampleCount(), 0u);
    EXPECT_EQ(queue.unusedSampleCount(), 4u);
}

TEST(Queue, FramesComeOutInOrderAcrossTheRingsEnd)
{
    helpers::Queue queue(4, 1);
    std::vector<float> const first = {1, 2, 3};
    std::vector<float> const second = {4, 5, 6};
    std::vector<float> out(4);
    EXPECT_EQ(queue.push(first.data(), 3), 3u);
    // One frame, the 3, is left at position 2. That makes room for exactly three more, and they
    // have to wrap round the end of the ring.
    EXPECT_EQ(queue.pop(out.data(), 2), 2u);
    EXPECT_EQ(queue.push(second.data(), 3), 3u); // positions 3, 0, 1
    EXPECT_EQ(queue.pop(out.data(), 4), 4u);
    EXPECT_EQ(out, (std::vector<float>{3, 4, 5, 6}));
}

// Counts of pushed and popped frames pass 2^32 after about 27 hours at 44100 Hz. With 32-bit counts the ring
// position (count modulo a capacity that is no power of two) would jump there, and frames would come out of order.
TEST(Queue, KeepsOrderWhenTheCountsPass2To32)
{
    unsigned const capacity = 882 * 3;
    helpers::Queue queue(capacity, 2);
    // Starts 1000 frames below 2^32, so both counts cross it in the second round: pushed frames go
    // from 700 to 1400, popped ones from 600 to 1200.
    queue.restartCountsAt((std::uint64_t(1) << 32) - 1000);
    float next = 0.0f;
    float expected = 0.0f;
    std::vector<float> in(2 * 700);
    std::vector<float> out(2 * 882);
    // Each round leaves 100 frames more in the queue. The fullest moment is the last push, 1900 +
    // 700 = 2600 frames, still under the capacity of 2646, so no push is cut short.
    for (int round = 0; round < 20; ++round) {
        for (unsigned f = 0; f < 700; ++f) {
            in[2 * f] = next;
            // The right channel is the negated left one, so a shift by a single value or swapped
            // channels would show up at once.
            in[2 * f + 1] = -next;
            next += 1.0f;
        }
        ASSERT_EQ(queue.push(in.data(), 700), 700u);
        unsigned const got = queue.pop(out.data(), 600);
        ASSERT_EQ(got, 600u);
        for (unsigned f = 0; f < got; ++f) {
            ASSERT_EQ(out[2 * f], expected) << "round " << round << ", frame " << f;
            ASSERT_EQ(out[2 * f + 1], -expected);
            expected += 1.0f;
        }
        EXPECT_EQ(queue.availableSampleCount() + queue.unusedSampleCount(), capacity);
    }
}

TEST(Delay, DelaysByMillisecondsTimesRate)
{
    // 20 ms at 44100 Hz is 882 frames: a 1 kHz tone comes out 882 frames later, silent before; processed in blocks
    // that do not line up with the delay, and in place.
    helpers::Delay delay(20, 44100, 2);
    EXPECT_EQ(delay.delayFrames(), 882u);
    unsigned const total = 4000;
    std::vector<float> tone(2 * total);
    for (unsigned f = 0; f < total; ++f) {
        tone[2 * f] = float(std::sin(2 * M_PI * 1000.0 * f / 44100.0));
        tone[2 * f + 1] = 0.5f * tone[2 * f];
    }
    std::vector<float> signal = tone;
    // Blocks alternate between 300 and 1000 frames, and the last one is cut to the 100 that remain
    // after 3900. `start` must advance by the old block before `block` changes.
    for (unsigned start = 0, block = 300; start < total; start += block, block = block == 300 ? 1000 : 300) {
        unsigned const frames = std::min(block, total - start);
        // Input and output are the same memory, so the delay has to keep the incoming frames
        // before it overwrites them.
        delay.process(signal.data() + 2 * start, signal.data() + 2 * start, frames);
    }
    for (unsigned f = 0; f < 882; ++f) {
        ASSERT_EQ(signal[2 * f], 0.0f) << f;
        ASSERT_EQ(signal[2 * f + 1], 0.0f) << f;
    }
    for (unsigned f = 882; f < total; ++f) {
        ASSERT_EQ(signal[2 * f], tone[2 * (f - 882)]) << f;
        ASSERT_EQ(signal[2 * f + 1], tone[2 * (f - 882) + 1]) << f;
    }

    // The rounding of the delay and a delay of nothing.
    struct Case
    {
        // 1 ms at 44100 Hz is 44.1 frames and counts as 44. The 480 frames of the second case
        // outlast the 100 processed, so all its output is silent; a delay of 0 passes the input
        // through.
        unsigned ms, rate, frames;
    } const cases[] = {{1, 44100, 44}, {10, 48000, 480}, {0, 44100, 0}};
    for (Case const& c : cases) {
        helpers::Delay d(c.ms, c.rate, 1);
        EXPECT_EQ(d.delayFrames(), c.frames) << c.ms << " ms at " << c.rate;
        std::vector<float> in = countingFrom(100);
        std::vector<float> out(100, 9.0f);
        d.process(out.data(), in.data(), 100);
        for (unsigned f = 0; f < 100; ++f) {
            ASSERT_EQ(out[f], f < c.frames ? 0.0f : in[f - c.frames]) << c.ms << " ms, frame " << f;
        }
    }
}

} // namespace
