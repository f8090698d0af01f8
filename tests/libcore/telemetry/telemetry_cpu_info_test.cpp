/*
 * Drives the processor usage reader with a controlled clock, so that expected loads can be worked
 * out exactly, and then once with the real clocks under a busy thread. A usage figure is processor
 * time used since the last accepted reading, divided by the host time passed and by the number of
 * processors. The tests also pin down which calls move that reference: a first call and a real
 * measurement do, while a failed query or a call within the same microsecond does not.
 */
#include "libcore/telemetry/telemetry_cpu_info.h"
#include "libcore/telemetry/telemetry_factory.h"

#include "platform/machine/host_clock.h"
#include "platform/machine/process_usage.h"
#include "tests/libcore/telemetry/thread_cpu.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

using core::telemetry::TelemetryCpuInfo;
using platform::machine::CpuTime;
using platform::machine::ProcessorTimes;
using telemetry_test::threadCpuSeconds;

// hardware_concurrency() may return 0 when the number is unknown; the expected values then count
// one processor instead of dividing by zero.
double processorCount()
{
    unsigned const n = std::thread::hardware_concurrency();
    return n == 0 ? 1.0 : double(n);
}

// The figures a controlled back-end hands out, changed by the test between calls.
struct Clock
{
    ProcessorTimes times;
    bool timesOk = true;
    bool timebaseOk = true;
    platform::machine::HostTimebase timebase{1, 1};
    std::uint64_t ticks = 0;
    int timesQueries = 0;

    // Puts all the time into the live user part and clears the other three, so 1500000 becomes 1 s
    // and 500000 us.
    void setCpu(std::int64_t microseconds)
    {
        times = ProcessorTimes{};
        times.liveUser = CpuTime{microseconds / 1000000, std::int32_t(microseconds % 1000000)};
    }

    // The callbacks hold a pointer to this object, so later changes to its fields reach the
    // reader. The clock must therefore outlive the reader and stay where it is, which is why the
    // tests declare it first.
    TelemetryCpuInfo::Backend backend()
    {
        TelemetryCpuInfo::Backend b;
        b.processorTimes = [this](ProcessorTimes* out) {
            ++timesQueries;
            if (!timesOk) {
                return false;
            }
            *out = times;
            return true;
        };
        b.hostTimebase = [this](platform::machine::HostTimebase* out) {
            if (!timebaseOk) {
                return false;
            }
            *out = timebase;
            return true;
        };
        b.hostTime = [this] { return ticks; };
        return b;
    }
};

std::uint64_t const kSecond = 1000000000ull; // in host ticks of 1 ns

TEST(TelemetryCpuInfo, FirstCallIsZeroThenTheAverageSinceThePreviousCallSpreadOverProcessors)
{
    Clock clock;
    TelemetryCpuInfo info(clock.backend());

    clock.setCpu(1000000);
    clock.ticks = 10 * kSecond;
    // There is no earlier reading to compare with, so the 1 s already used does not count as load.
    EXPECT_EQ(info.getUsage(), 0.0);

    clock.setCpu(1500000);
    clock.ticks = 11 * kSecond;
    // Half a second of processor time in one second of host time.
    EXPECT_DOUBLE_EQ(info.getUsage(), 0.5 / processorCount());

    // Every call measures from the one before it, not from the first.
    clock.setCpu(3500000);
    clock.ticks = 13 * kSecond;
    // 2 s used in 2 s gives 1.0. Measured from the first call it would be 2.5 s in 3 s, about
    // 0.83.
    EXPECT_DOUBLE_EQ(info.getUsage(), 1.0 / processorCount());
}

TEST(TelemetryCpuInfo, CallsWithinOneMicrosecondReadZeroAndKeepTheEarlierReference)
{
    Clock clock;
    TelemetryCpuInfo info(clock.backend());

    clock.setCpu(1000000);
    clock.ticks = 10 * kSecond;
    ASSERT_EQ(info.getUsage(), 0.0);

    // 999 ns later: the same microsecond of the host clock, however much processor time went by.
    clock.setCpu(1200000);
    clock.ticks += 999;
    EXPECT_EQ(info.getUsage(), 0.0);

    clock.setCpu(1800000);
    clock.ticks = 12 * kSecond;
    // 0.8 s used in 2 s since the first call gives 0.4. Had the call in between moved the
    // reference to 1.2 s, the result would be about 0.3.
    EXPECT_DOUBLE_EQ(info.getUsage(), 0.4 / processorCount());

    // The same again after a real measurement.
    clock.setCpu(2000000);
    clock.ticks += 500;
    EXPECT_EQ(info.getUsage(), 0.0);
    clock.setCpu(2800000);
    clock.ticks = 14 * kSecond;
    // From 1.8 s to 2.8 s in 2 s is 0.5, so the reference is the last real measurement and not the
    // zero reading just before.
    EXPECT_DOUBLE_EQ(info.getUsage(), 0.5 / processorCount());
}

TEST(TelemetryCpuInfo, SumsAllFourTimesCarryingWholeSeconds)
{
    Clock clock;
    TelemetryCpuInfo info(clock.backend());
    clock.setCpu(1);
    clock.ticks = 5 * kSecond;
    ASSERT_EQ(info.getUsage(), 0.0);

    // The microsecond parts add up to well over a second, so a sum that ignored the carry, or left
    // out one of the four times, would miss the expected value.
    clock.times.liveUser = CpuTime{1, 999999};
    clock.times.liveSystem = CpuTime{0, 999999};
    clock.times.endedUser = CpuTime{2, 500000};
    clock.times.endedSystem = CpuTime{0, 3};
    clock.ticks = 15 * kSecond;
    // The last term takes off the 1 us already there at the first call. The result is 5500000 us
    // used in 10 s, a load of 0.55 before the division by processors.
    double const used = 1999999.0 + 999999.0 + 2500000.0 + 3.0 - 1.0;
    EXPECT_DOUBLE_EQ(info.getUsage(), used / 10e6 / processorCount());
}

TEST(TelemetryCpuInfo, TheTimebaseTurnsTicksIntoMicroseconds)
{
    Clock clock;
    // 125/3: a tick of 41.67 ns.
    clock.timebase = {125, 3};
    TelemetryCpuInfo info(clock.backend());

    clock.setCpu(1000000);
    // 3000000 ticks times 125 / 3 are 125,000,000 ns. The tick counts are multiples of 3, so the
    // conversion is exact.
    clock.ticks = 3000000; // 125,000 us
    ASSERT_EQ(info.getUsage(), 0.0);
    clock.setCpu(1062500);
    clock.ticks = 6000000; // 250,000 us
    // 62500 us used in 125000 us. Ticks taken for nanoseconds would give 3000 us of host time and
    // a load more than forty times too high.
    EXPECT_DOUBLE_EQ(info.getUsage(), 0.5 / processorCount());
}

TEST(TelemetryCpuInfo, AFailedProcessorQueryReadsZeroAndChangesNothing)
{
    Clock clock;
    TelemetryCpuInfo info(clock.backend());

    // Failing before the first measurement leaves it the first.
    clock.timesOk = false;
    clock.setCpu(1000000);
    clock.ticks = 10 * kSecond;
    EXPECT_EQ(info.getUsage(), 0.0);

    clock.timesOk = true;
    // The clocks have not moved since the failed call. This is the first call that gets a reading,
    // so it returns zero and sets the reference.
    ASSERT_EQ(info.getUsage(), 0.0);

    clock.timesOk = false;
    clock.setCpu(1600000);
    clock.ticks = 11 * kSecond;
    EXPECT_EQ(info.getUsage(), 0.0);

    clock.timesOk = true;
    clock.setCpu(2000000);
    clock.ticks = 12 * kSecond;
    // 1 s used in 2 s, both counted from the 10 s mark. Had the failed call moved the host time to
    // 11 s, the result would be 1.0.
    EXPECT_DOUBLE_EQ(info.getUsage(), 0.5 / processorCount());
}

// A Qt message handler is a plain function without user data, so the test passes its list through
// this pointer, which is null outside the test.
std::vector<QString>* g_messages = nullptr;

void collectMessage(QtMsgType, QMessageLogContext const&, QString const& message)
{
    if (g_messages) {
        g_messages->push_back(message);
    }
}

TEST(TelemetryCpuInfo, AnUnreadableTimebaseIsReportedOnceAndUsageStaysZero)
{
    std::vector<QString> messages;
    g_messages = &messages;
    QtMessageHandler const previous = qInstallMessageHandler(collectMessage);

    Clock clock;
    clock.timebaseOk = false;
    // The timebase is queried during construction, so the handler has to be in place by now; it
    // can be taken out again right after.
    TelemetryCpuInfo info(clock.backend());

    // Restored before the first assertion, since an assertion that fails leaves the function and
    // would keep the handler installed with a pointer to a dead list.
    qInstallMessageHandler(previous);
    g_messages = nullptr;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Warning: mach_timebase_info failed in TelemetryCpuInfo::Impl(); CPU usage "
                                          "will be unavailable"));

    // The figures keep growing by 1 s of work per 2 s, which would read as 0.5 with a usable
    // timebase, so the zeros come from the failure and not from idle input.
    for (int i = 1; i <= 3; ++i) {
        clock.setCpu(i * 1000000);
        clock.ticks = std::uint64_t(i) * 2 * kSecond;
        EXPECT_EQ(info.getUsage(), 0.0);
    }
}

TEST(TelemetryCpuInfo, OneBusyThreadLoadsOneProcessorOfTheMachine)
{
    // Without a back-end argument the reader uses the real clocks of the machine.
    TelemetryCpuInfo info;
    ASSERT_EQ(info.getUsage(), 0.0);
    auto const start = std::chrono::steady_clock::now();

    double busySeconds = 0.0;
    std::thread busy([&busySeconds] {
        // Spins for a fixed amount of its own processor time, so a crowded machine only stretches the wall time.
        double const begin = threadCpuSeconds();
        // volatile keeps the compiler from removing a loop whose result nobody uses.
        volatile unsigned long sink = 0;
        while (threadCpuSeconds() - begin < 0.4) {
            for (int i = 0; i < 10000; ++i) {
                sink = sink + i;
            }
        }
        busySeconds = threadCpuSeconds() - begin;
    });
    // Joined before the reading, so the thread has ended by then; its time must still be part of
    // the process total.
    busy.join();

    double const usage = info.getUsage();
    double const wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The wall time is read just after the usage, so the two spans differ slightly; the factors
    // 0.7 and 1.3 absorb that and the other work of the process.
    double const expected = busySeconds / wallSeconds / processorCount();
    EXPECT_GT(usage, expected * 0.7) << "processors " << processorCount();
    EXPECT_LT(usage, expected * 1.3 + 0.05 / processorCount()) << "processors " << processorCount();
    // Of a machine with several processors a single thread takes its share only.
    EXPECT_LE(usage, 1.3 / processorCount());
}

TEST(TelemetryFactory, EveryReaderMeasuresFromItsOwnFirstCall)
{
    std::unique_ptr<core::telemetry::ITelemetryCpuInfo> first = core::telemetry::TelemetryFactory::createCpuInfo();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getUsage(), 0.0);

    volatile unsigned long sink = 0;
    double const begin = threadCpuSeconds();
    // Work of 0.05 s on this thread makes the next reading of the first reader greater than zero.
    while (threadCpuSeconds() - begin < 0.05) {
        sink = sink + 1;
    }
    EXPECT_GT(first->getUsage(), 0.0);

    std::unique_ptr<core::telemetry::ITelemetryCpuInfo> second = core::telemetry::TelemetryFactory::createCpuInfo();
    EXPECT_NE(second.get(), first.get());
    // The second reader starts at zero although the first has already measured in this process, so
    // the reference belongs to the reader and is not shared.
    EXPECT_EQ(second->getUsage(), 0.0);
}

} // namespace
