#include "libcore/media/common/delay_buffer.h"

#include "libcore/media/image_sample.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using core::media::ImageSample;
using core::media::IVideoSample;
using core::media::common::DelayBuffer;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<IVideoSample> frameAt(std::int64_t startMs)
{
    auto sample = std::make_shared<ImageSample>();
    sample->m_startTime = std::chrono::milliseconds(startMs);
    return sample;
}

std::int64_t startOf(std::shared_ptr<IVideoSample> const& sample)
{
    return sample ? sample->startTime().count() : -1;
}

class DelayBufferTest : public testing::Test
{
protected:
    // A buffer on a clock the test moves by hand.
    std::unique_ptr<DelayBuffer> makeBuffer(std::uint64_t bufferTime, std::uint64_t readyCount, std::uint64_t maxCount)
    {
        auto buffer = std::make_unique<DelayBuffer>(bufferTime, readyCount, maxCount);
        buffer->setClock([this] { return now; });
        return buffer;
    }

    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point() + 10h;
};

TEST_F(DelayBufferTest, ReadyOnceTheSamplesSpanTheBufferTimeOrReachTheReadyCount)
{
    auto immediate = makeBuffer(0, 100, 0);
    immediate->push(frameAt(0), false);
    EXPECT_TRUE(immediate->isReady()) << "buffer time 0 is ready on the first push";

    auto bySpan = makeBuffer(100, 100, 0);
    bySpan->push(frameAt(0), false); // untimed samples do not count towards the span
    bySpan->push(frameAt(1000), false);
    bySpan->push(frameAt(1099), false);
    EXPECT_FALSE(bySpan->isReady());
    bySpan->push(frameAt(0), false);
    EXPECT_FALSE(bySpan->isReady());
    bySpan->push(frameAt(1100), false);
    EXPECT_TRUE(bySpan->isReady());

    auto byCount = makeBuffer(100000, 3, 0);
    byCount->push(frameAt(10), false);
    byCount->push(frameAt(20), false);
    EXPECT_FALSE(byCount->isReady());
    byCount->push(frameAt(30), false);
    EXPECT_TRUE(byCount->isReady());

    // The ready count is lowered to a smaller maximal count, or the buffer could never be ready.
    auto capped = makeBuffer(100000, 10, 2);
    capped->push(frameAt(10), false);
    capped->push(frameAt(20), false);
    EXPECT_TRUE(capped->isReady());

    auto untimed = makeBuffer(50, 100, 0);
    for (int i = 0; i < 5; ++i) {
        untimed->push(frameAt(0), false);
    }
    EXPECT_FALSE(untimed->isReady()) << "samples without time span nothing";
}

TEST_F(DelayBufferTest, MaximalCountHoldsOneMoreAndEmptyPushesAreIgnored)
{
    auto buffer = makeBuffer(100000, 100, 5);
    buffer->push(nullptr, false);
    EXPECT_EQ(buffer->size(), 0u);
    for (int i = 1; i <= 10; ++i) {
        buffer->push(frameAt(i), false);
    }
    EXPECT_EQ(buffer->size(), 6u);
    EXPECT_EQ(startOf(buffer->front()), 1);
}

TEST_F(DelayBufferTest, SortedPushesKeepStartTimeOrder)
{
    auto buffer = makeBuffer(0, 1, 0);
    auto equalFirst = frameAt(20);
    auto equalSecond = frameAt(20);
    buffer->push(frameAt(30), true);
    buffer->push(frameAt(10), true);
    buffer->push(equalFirst, true);
    buffer->push(equalSecond, true);
    buffer->push(frameAt(5), false); // an unsorted push appends whatever its time

    EXPECT_EQ(buffer->size(), 5u);
    EXPECT_EQ(startOf(buffer->pop()), 10) << "sorted to the front; the first pop anchors the clock at it";
    EXPECT_EQ(buffer->front().get(), equalFirst.get()) << "equal start times keep arrival order";
    now += 10ms;
    EXPECT_EQ(buffer->pop().get(), equalSecond.get()) << "both are due; the later arrival is the newest";
    EXPECT_EQ(startOf(buffer->front()), 30);
    now += 10ms;
    // The appended 5 is past due as well, and it stands after 30.
    EXPECT_EQ(startOf(buffer->pop()), 5);
    EXPECT_EQ(buffer->size(), 0u);
}

TEST_F(DelayBufferTest, PlaysOutOnTheClockAnchoredAtTheFirstSample)
{
    auto buffer = makeBuffer(100, 100, 0);
    EXPECT_FALSE(buffer->pop()) << "empty";
    for (std::int64_t t : {1000, 1033, 1066, 1100, 1133}) {
        buffer->push(frameAt(t), false);
    }
    ASSERT_TRUE(buffer->isReady());

    EXPECT_EQ(startOf(buffer->pop()), 1000) << "the first pop anchors the clock and plays at once";
    EXPECT_FALSE(buffer->pop()) << "1033 is not due yet";
    now += 32ms;
    EXPECT_FALSE(buffer->pop());
    now += 1ms;
    EXPECT_EQ(startOf(buffer->pop()), 1033);
    EXPECT_FALSE(buffer->pop());

    // A reader that paused catches up: everything due but the newest is dropped in one pop.
    now += 100ms; // clock at 1133 in stream time
    EXPECT_EQ(startOf(buffer->pop()), 1133);
    EXPECT_EQ(buffer->size(), 0u);

    // Untimed samples pass straight through.
    buffer->push(frameAt(0), false);
    EXPECT_EQ(startOf(buffer->pop()), 0);
}

TEST_F(DelayBufferTest, StreamJumpingAheadRefillsAndReanchors)
{
    auto buffer = makeBuffer(100, 3, 0);
    for (std::int64_t t : {1000, 1033, 1066}) {
        buffer->push(frameAt(t), false);
    }
    EXPECT_EQ(startOf(buffer->pop()), 1000);
    now += 40ms;
    EXPECT_EQ(startOf(buffer->pop()), 1033);
    now += 40ms;
    EXPECT_EQ(startOf(buffer->pop()), 1066);

    // The stream resumes 5 s later in its own time: more than the buffer time ahead of the clock.
    buffer->push(frameAt(6000), false);
    now += 33ms;
    EXPECT_FALSE(buffer->pop());
    EXPECT_FALSE(buffer->isReady()) << "the buffer collects again";
    buffer->push(frameAt(6033), false);
    EXPECT_FALSE(buffer->pop());
    buffer->push(frameAt(6066), false);
    ASSERT_TRUE(buffer->isReady());
    EXPECT_EQ(startOf(buffer->pop()), 6000) << "the clock now runs from the jumped sample";
    now += 33ms;
    EXPECT_EQ(startOf(buffer->pop()), 6033);
}

TEST_F(DelayBufferTest, ClearStartsOver)
{
    auto buffer = makeBuffer(50, 2, 0);
    buffer->push(frameAt(100), false);
    buffer->push(frameAt(200), false);
    EXPECT_EQ(startOf(buffer->pop()), 100);
    buffer->clear();
    EXPECT_EQ(buffer->size(), 0u);
    EXPECT_FALSE(buffer->isReady());
    EXPECT_FALSE(buffer->front());

    // A stream of quite other times plays from its own first sample: the old anchor is gone.
    buffer->push(frameAt(900000), false);
    buffer->push(frameAt(900010), false);
    EXPECT_EQ(startOf(buffer->pop()), 900000);
    EXPECT_FALSE(buffer->pop());
}

} // namespace
