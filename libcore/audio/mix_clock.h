#pragma once

#include <cstdint>
#include <functional>

namespace core::audio {

// The time stamps of the mixed blocks. The playback device pulls the mix at its own pace, so the blocks are counted
// rather than timed: every block starts where the one before ended. The count is held in step with the machine's
// steady clock: when it has been 30 ms or more behind for 20 blocks in a row it jumps to the steady clock (and says
// so in the log); a count that runs ahead is only reported, never moved back, so time stamps never go backwards.
//
// One thread (the playback thread) calls everything; the clock is read on that thread only.
class MixClock
{
public:
    // Milliseconds of a steady clock. The default is std::chrono::steady_clock; tests hand in their own.
    using Now = std::function<long long()>;

    MixClock();
    explicit MixClock(Now now);

    // Called once per block before it is mixed: starts the count at the steady clock on the first call, runs the
    // check against the steady clock, and returns the time stamp of this block (its first frame).
    long long beginBlock();
    // Moves the count past a block of that many frames at 44100 Hz (20 ms for 882).
    void endBlock(unsigned int frames);

    // −1 before the first block.
    long long blockClock() const { return m_blockClock; }

private:
    void checkSyncWithReferenceClock();

    Now m_now;
    long long m_blockClock = -1;
    long long m_lastReference = 0;
    int m_countdown = 0;
};

} // namespace core::audio
