#pragma once

#include <chrono>
#include <thread>

namespace core::sqlite_common {

// How a connection waits for a database that another connection holds: how often a call that answers busy is
// made again, and how long it pauses before each repetition.
struct BusyPolicy
{
    int retries = 0;
    std::chrono::milliseconds pause{0};
};

// SQLite's busy answer, in its primary form or any of its extended forms.
bool isBusy(int code);

// Makes the call, and again after the policy's pause for as long as it answers busy, at most policy.retries
// times more. stopWaiting is asked before every pause: a connection that has already waited in vain once gives
// up at once instead of stalling its caller again. Returns the last answer; a busy one means the call stayed
// busy, and what follows from that (a flag, a log line, a report) is the caller's to decide.
template <typename Call, typename StopWaiting>
int retryWhileBusy(BusyPolicy const& policy, Call&& call, StopWaiting&& stopWaiting)
{
    int code = call();
    for (int repeated = 0; isBusy(code) && repeated < policy.retries && !stopWaiting(); ++repeated) {
        std::this_thread::sleep_for(policy.pause);
        code = call();
    }
    return code;
}

} // namespace core::sqlite_common
