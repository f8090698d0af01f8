// The virtual microphone's buffer between the engine's blocks and the node's cycles, driven through simulated time:
// a writer that gives 960 frames (20 ms at 48 kHz) at the times a playback device paces them, and a reader that
// takes one cycle's frames at the node's pace. Every frame written carries its number, so that what the reader gets
// says how late each frame is and whether any was lost.

#include "platform/audio/jitter_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace jitter_buffer_test {

using platform::audio::JitterBuffer;

constexpr std::size_t kBlock = 960;

struct Outcome
{
    std::size_t silentAfterStart = 0; // silent frames once the first sound was read
    std::size_t dryCycles = 0;        // cycles that ran out after the first sound
    std::size_t drySettled = 0;       // of them, those after the first two seconds
    std::size_t skips = 0;            // times the numbers jumped forward
    std::uint64_t worstDelay = 0;     // frames written but not read, after each cycle, in the last second
    bool inOrder = true;
    float firstFrame = 0;                  // the number of the first frame played
    std::vector<std::uint64_t> delayAfter; // frames standing after each cycle
};

// Runs `seconds` of simulated time in 48 kHz frames. `writesAt(n)` is the frame time of the n-th block.
Outcome run(std::function<std::uint64_t(std::uint64_t)> const& writesAt, std::size_t cycle, double seconds)
{
    JitterBuffer buffer;
    Outcome outcome;
    std::uint64_t const end = std::uint64_t(seconds * 48000);
    std::uint64_t nextBlock = 0;
    float numbered = 0;
    std::vector<float> block(kBlock * 2);
    std::vector<float> out(cycle * 2);
    bool started = false;
    float expected = 0;
    for (std::uint64_t now = 0; now < end; now += cycle) {
        // Every block due by this cycle comes first.
        while (writesAt(nextBlock) <= now) {
            for (std::size_t i = 0; i < kBlock; ++i) {
                block[2 * i] = block[2 * i + 1] = ++numbered;
            }
            buffer.write(block.data(), kBlock);
            ++nextBlock;
        }
        std::size_t const silent = buffer.read(out.data(), cycle);
        bool dry = false;
        for (std::size_t i = 0; i < cycle; ++i) {
            float const value = out[2 * i];
            if (value == 0.0f) {
                if (started) {
                    ++outcome.silentAfterStart;
                    dry = true;
                }
                continue;
            }
            if (started && value != expected) {
                if (value < expected)
                    outcome.inOrder = false;
                else
                    ++outcome.skips;
            }
            if (!started)
                outcome.firstFrame = value;
            started = true;
            expected = value + 1;
        }
        EXPECT_LE(silent, cycle);
        if (dry) {
            ++outcome.dryCycles;
            if (now >= 2 * 48000)
                ++outcome.drySettled;
        }
        outcome.delayAfter.push_back(buffer.buffered());
        if (now + 48000 >= end)
            outcome.worstDelay = std::max(outcome.worstDelay, buffer.buffered());
    }
    return outcome;
}

// What PipeWire makes of a playback device filled a block at a time: requests a 1024-frame cycle apart with a catch-up
// of two blocks at once every fifteenth, and the same pulls as the engine's, 20 ms apart give or take a 256-frame
// cycle.
std::uint64_t lateWithCatchUp(std::uint64_t n)
{
    std::uint64_t const slot = n - n / 16; // every sixteenth block comes with the one before it
    return slot * 1024;
}
std::uint64_t withinACycle(std::uint64_t n)
{
    std::uint64_t const exact = n * kBlock;
    return (exact + 255) / 256 * 256;
}

TEST(VirtualMicrophoneBuffer, PlaysEveryFrameOnceAndKeepsOnlyTheMarginItNeeds)
{
    struct Case
    {
        char const* name;
        std::function<std::uint64_t(std::uint64_t)> writesAt;
        std::size_t cycle;
        bool settlesAtOnce;      // no silence at all, or only while the margin settles
        std::uint64_t mostDelay; // frames standing after a cycle, in the last second
    };
    std::vector<Case> const cases = {
        {"blocks on time, 256-frame cycles", [](std::uint64_t n) { return n * kBlock; }, 256, true,
         JitterBuffer::kPrime + 256},
        {"blocks on time, 1024-frame cycles", [](std::uint64_t n) { return n * kBlock; }, 1024, true,
         JitterBuffer::kPrime + 1024},
        {"blocks within a cycle of their time", withinACycle, 256, true, JitterBuffer::kPrime + 2 * 256},
        {"blocks within a cycle of their time, 1024-frame cycles",
         [](std::uint64_t n) { return (n * kBlock + 1023) / 1024 * 1024; }, 1024, true,
         JitterBuffer::kPrime + 2 * 1024},
        // A block falls 64 frames further behind each time until two come at once: the margin has to grow by a
        // block, through silence at first, and then holds.
        {"late blocks with a catch-up", lateWithCatchUp, 256, false, JitterBuffer::kSpare + 3 * kBlock},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome const outcome = run(c.writesAt, c.cycle, 6.0);
        EXPECT_TRUE(outcome.inOrder);
        EXPECT_EQ(outcome.drySettled, 0u);
        if (c.settlesAtOnce) {
            EXPECT_EQ(outcome.silentAfterStart, 0u);
        }
        EXPECT_LE(outcome.skips, 4u) << "frames are only skipped while the margin settles";
        EXPECT_LE(outcome.worstDelay, c.mostDelay);
    }
}

// The playback device fills its buffer at the start, five blocks at once, and a link that stalls for 100 ms then
// catches up: playing starts (and starts again after running dry) with the margin and the cycle and no more, so
// that neither burst stands as delay.
TEST(VirtualMicrophoneBuffer, BurstsDoNotStandAsDelay)
{
    constexpr std::uint64_t kStall = 48000;           // 1 s
    constexpr std::uint64_t kStallEnd = 48000 + 4800; // 100 ms later
    auto const writesAt = [](std::uint64_t n) -> std::uint64_t {
        if (n < 5)
            return 0;
        std::uint64_t const due = withinACycle(n - 4);
        return due >= kStall && due < kStallEnd ? kStallEnd : due;
    };
    Outcome const outcome = run(writesAt, 256, 4.0);
    EXPECT_EQ(outcome.firstFrame, float(5 * kBlock - JitterBuffer::kPrime - 256 + 1))
        << "playing starts with the newest 20 ms and the cycle";
    EXPECT_EQ(outcome.delayAfter.front(), JitterBuffer::kPrime);
    EXPECT_EQ(outcome.drySettled, 0u);
    EXPECT_TRUE(outcome.inOrder);
    // From a cycle after the link caught up on.
    std::uint64_t worstAfterStall = 0;
    for (std::size_t cycle = kStallEnd / 256 + 1; cycle < kStallEnd / 256 + 50; ++cycle)
        worstAfterStall = std::max(worstAfterStall, outcome.delayAfter[cycle]);
    EXPECT_LE(worstAfterStall, JitterBuffer::kPrime + 2 * 256);
    EXPECT_LE(outcome.worstDelay, JitterBuffer::kPrime + 2 * 256);
}

} // namespace jitter_buffer_test
