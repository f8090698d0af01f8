#include "platform/machine/host_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <thread>

namespace {

using platform::machine::hostTime;
using platform::machine::waitUntilHostTime;

constexpr std::uint64_t kMs = 1000000;

std::uint64_t steadyNow()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

TEST(HostClock, CountsNanosecondsOfTheMonotonicClock)
{
    platform::machine::HostTimebase base;
    ASSERT_TRUE(platform::machine::hostTimebase(&base));
    EXPECT_EQ(base.numerator, 1u);
    EXPECT_EQ(base.denominator, 1u);
    EXPECT_FALSE(platform::machine::hostTimebase(nullptr));

    // steady_clock is CLOCK_MONOTONIC on Linux, so the host clock must fall between two readings of it.
    std::uint64_t const before = steadyNow();
    std::uint64_t const host = hostTime();
    std::uint64_t const after = steadyNow();
    EXPECT_LE(before, host);
    EXPECT_LE(host, after);

    std::uint64_t previous = hostTime();
    for (int i = 0; i < 10000; ++i) {
        std::uint64_t const now = hostTime();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(HostClock, WaitEndsNotBeforeTheDeadline)
{
    for (std::uint64_t delay : {std::uint64_t(0), std::uint64_t(100000), kMs / 2, 20 * kMs}) {
        std::uint64_t const deadline = hostTime() + delay;
        ASSERT_TRUE(waitUntilHostTime(deadline));
        std::uint64_t const now = hostTime();
        EXPECT_GE(now, deadline) << "delay " << delay;
        EXPECT_LT(now - deadline, 2000 * kMs) << "delay " << delay;
    }
}

TEST(HostClock, PassedDeadlineReturnsAtOnce)
{
    std::uint64_t const start = hostTime();
    EXPECT_TRUE(waitUntilHostTime(0));
    EXPECT_TRUE(waitUntilHostTime(start - 1000 * kMs));
    EXPECT_LT(hostTime() - start, 1000 * kMs);
}

std::atomic<int> g_signals{0};

void countSignal(int)
{
    g_signals.fetch_add(1);
}

TEST(HostClock, SignalDoesNotCutTheWaitShort)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: clock_nanosleep returns EINTR
    struct sigaction previous;
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    std::atomic<bool> waiting{false};
    std::uint64_t deadline = 0;
    std::uint64_t woke = 0;
    std::thread sleeper([&] {
        deadline = hostTime() + 500 * kMs;
        waiting = true;
        waitUntilHostTime(deadline);
        woke = hostTime();
    });
    while (!waiting) {
        std::this_thread::yield();
    }
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pthread_kill(sleeper.native_handle(), SIGUSR1);
    }
    sleeper.join();
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_GT(g_signals.load(), 0);
    EXPECT_GE(woke, deadline);
}

} // namespace
