#pragma once

#include "libcore/log/recurring_condition.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace core::audio {

// The time stamps of the mixed blocks: the moment each block is mixed, in milliseconds of the machine's steady clock,
// the clock the video engine stamps its frames with, so that a consumer (the recorder, a broadcaster) can put sound
// and pictures on one time line.
//
// The playback device pulls the mix at its own pace, so the pulls themselves are not the stamps: the scheduler only
// ever makes a pull late, and at the start (or after the device ran dry) several blocks come at once while the device
// fills its buffer. So each stamp is the count of the frames mixed, at 44100 Hz, from the first pull, plus a
// correction that follows the median pull of the last second (a few late pulls and the blocks of a refill do not
// move it): forward by at most 5 ms a block, back as fast as the stamps may go while each still comes at least 1 ms
// after the one before. That keeps the stamps on the steady clock whether the device's own clock runs fast or slow,
// and puts the blocks of the start's burst behind within a few blocks. When the pulls are 200 ms or more behind the
// stamps (the device stalled or started again) the correction jumps forward at once. The log says so when a device
// starts to stall and, once it has kept its pace for 10 s, that the lag is gone, with how many jumps there were and
// the largest: a device that stalls every second writes two records, not one a second. The stamps never go
// backwards.
//
// One thread (the playback thread) calls everything; the clock is read on that thread only.
class MixClock
{
public:
    // Milliseconds of a steady clock. The default is std::chrono::steady_clock; tests hand in their own.
    using Now = std::function<long long()>;

    // The block the mix is made in and the rate it counts at: one period of the clock is 882 frames, 20 ms.
    static constexpr unsigned int kBlockFrames = 882;
    static constexpr unsigned int kFrameRate = 44100;

    MixClock();
    explicit MixClock(Now now);

    // Called once per block before it is mixed: reads the steady clock, corrects the count and returns the time
    // stamp of this block (its first frame).
    long long beginBlock();
    // Moves the count past a block of that many frames at 44100 Hz (20 ms for 882).
    void endBlock(unsigned int frames);

    // −1 before the first block, else the stamp of the last block begun.
    long long blockClock() const { return m_blockClock; }

private:
    Now m_now;
    long long m_blockClock = -1;
    long long m_start = 0;
    // Frames counted since the first pull.
    std::uint64_t m_frames = 0;
    // The count, in ms, at the last block begun.
    double m_lastCounted = 0.0;
    // What the stamps add to the count, in milliseconds; it only moves by the rules above.
    double m_correction = 0.0;
    // How far each pull of the last second came after the count alone would put it (pull time less count time).
    std::vector<double> m_offsets;
    std::size_t m_next = 0;
    // Scratch for the median, kept to allocate nothing per block.
    std::vector<double> m_sorted;
    // The stalls the log has said, from the first until the device keeps its pace again.
    P7::RecurringCondition m_lag;
};

} // namespace core::audio
