// The device monitor fed by a real sound server: what it tells, on which thread, and what it logs.

#include "libcore/settings/devices/device_monitor.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

using core::audio::DeviceMonitor;
using test_support::PulseStack;

namespace device_monitor_test {

using Clock = std::chrono::steady_clock;
// The test thread's events run while waiting: the signals under test arrive there, queued.
using test_support::eventuallyRunningEvents;

// The monitor's signals as a receiver on the test's thread gets them: queued, since the monitor emits them on a
// thread of the sound server layer.
struct Signals
{
    explicit Signals(DeviceMonitor* monitor)
    {
        QObject::connect(monitor, &DeviceMonitor::availableDevicesChanged, &receiver, [this](bool plus) {
            lists.push_back(plus);
            onTestThread = onTestThread && QThread::currentThread() == receiver.thread();
        });
        QObject::connect(monitor, &DeviceMonitor::defaultOutputDeviceChanged, &receiver, [this] { ++defaults; });
    }
    void reset()
    {
        lists.clear();
        defaults = 0;
    }
    QObject receiver;
    std::vector<bool> lists;
    int defaults = 0;
    bool onTestThread = true;
};

TEST(AudioDeviceMonitorOnServer, TellsEveryDeviceChangeWithFalseAndEveryNewDefault)
{
    PulseStack stack;
    // Made with the server up: it knows the speakers at once, as the settings need at start-up.
    DeviceMonitor* monitor = DeviceMonitor::instance();
    EXPECT_TRUE(
        eventuallyRunningEvents([&] { return monitor->isOutputDeviceAvailable(PulseStack::kSpeakersDescription); }));
    Signals heard(monitor);

    int const sink = stack.addSink("vz-test-headphones", "Test Headphones Two");
    EXPECT_TRUE(eventuallyRunningEvents([&] { return !heard.lists.empty(); }));
    EXPECT_TRUE(monitor->isOutputDeviceAvailable(QStringLiteral("Test Headphones Two")));
    EXPECT_FALSE(monitor->isOutputDeviceAvailable(QStringLiteral("vz-test-headphones"))) << "the server's name";

    // A microphone is a device too, though the outputs stay as they were.
    heard.reset();
    int const source = stack.addSource("vz-test-microphone", "Test Microphone Two");
    EXPECT_TRUE(eventuallyRunningEvents([&] { return !heard.lists.empty(); }));

    heard.reset();
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        stack.setDefaultSink("vz-test-headphones");
        EXPECT_TRUE(eventuallyRunningEvents([&] { return heard.defaults > 0; }));
        stack.removeModule(source);
        stack.removeModule(sink);
        EXPECT_TRUE(eventuallyRunningEvents([&] { return heard.lists.size() >= 2 && heard.defaults >= 2; }));
    });
    EXPECT_FALSE(monitor->isOutputDeviceAvailable(QStringLiteral("Test Headphones Two")));
    EXPECT_TRUE(monitor->isOutputDeviceAvailable(PulseStack::kSpeakersDescription));

    bool sawList = false;
    bool sawDefault = false;
    for (test_support::LogRecord const& record : records) {
        if (record.module != "audio")
            continue;
        sawList = sawList || record.text == "Audio devices list changed";
        sawDefault = sawDefault || record.text == "Default audio output device changed. Name: Test Headphones Two";
    }
    EXPECT_TRUE(sawList);
    EXPECT_TRUE(sawDefault);

    for (bool const plus : heard.lists)
        EXPECT_FALSE(plus) << "the argument is always false";
    EXPECT_TRUE(heard.onTestThread);
}

} // namespace device_monitor_test
