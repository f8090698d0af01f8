// The layer's device lists and change events against real sound servers: PipeWire's pulse server and plain
// PulseAudio, each run privately by the test.

#include "platform/audio/devices.h"
#include "tests/support/eventually.h"
#include "tests/support/pulse_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using platform::audio::DeviceInfo;
using platform::audio::Direction;
using test_support::PulseStack;

namespace devices_test {

using Clock = std::chrono::steady_clock;
// The layer retries once a second: a server that has just come is found within a little more than that.
using test_support::eventually;

// What the layer's listener reported, counted on the layer's thread and read on the test's.
class ChangeLog
{
public:
    ChangeLog()
    {
        platform::audio::setChangeListener([this](bool devices, bool defaultSink) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_devices += devices ? 1 : 0;
                m_defaults += defaultSink ? 1 : 0;
            }
            m_changed.notify_all();
        });
    }
    ~ChangeLog() { platform::audio::setChangeListener(nullptr); }

    void reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices = 0;
        m_defaults = 0;
    }
    // Waits until the listener has reported a device change (or a default change) since the last reset.
    bool waitDevices(int timeoutMs = 5000)
    {
        return wait(timeoutMs, [this] { return m_devices > 0; });
    }
    bool waitDefault(int timeoutMs = 5000)
    {
        return wait(timeoutMs, [this] { return m_defaults > 0; });
    }
    int defaults()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_defaults;
    }

private:
    bool wait(int timeoutMs, std::function<bool()> const& done)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_devices = 0;
    int m_defaults = 0;
};

bool hasDevice(std::vector<DeviceInfo> const& devices, std::string const& name, std::string const& description)
{
    return std::any_of(devices.begin(), devices.end(), [&](DeviceInfo const& device) {
        return device.name == name && device.description == description;
    });
}

bool hasName(std::vector<DeviceInfo> const& devices, std::string const& name)
{
    return std::any_of(devices.begin(), devices.end(), [&](DeviceInfo const& device) { return device.name == name; });
}

std::string serverName(PulseStack::Server server)
{
    return server == PulseStack::Server::PipeWire ? "PipeWire" : "PulseAudio";
}

class PulseDevices : public ::testing::TestWithParam<PulseStack::Server>
{
};

TEST_P(PulseDevices, ListsDescriptionsWithoutMonitorsAndReportsSinksComingAndGoing)
{
    PulseStack stack(GetParam());
    ChangeLog changes;
    ASSERT_TRUE(
        eventually([] { return hasName(platform::audio::listDevices(Direction::Playback), PulseStack::kSpeakers); }));

    std::vector<DeviceInfo> const sinks = platform::audio::listDevices(Direction::Playback);
    EXPECT_TRUE(hasDevice(sinks, PulseStack::kSpeakers, PulseStack::kSpeakersDescription));
    EXPECT_EQ(platform::audio::defaultDevice(Direction::Playback), stack.defaultSink());
    EXPECT_EQ(platform::audio::defaultDevice(Direction::Playback), PulseStack::kSpeakers);
    EXPECT_EQ(platform::audio::defaultSinkMonitor(), std::string(PulseStack::kSpeakers) + ".monitor");
    // Both servers list the speakers' monitor as a source; it is no microphone.
    for (DeviceInfo const& source : platform::audio::listDevices(Direction::Capture))
        EXPECT_EQ(source.name.find(".monitor"), std::string::npos) << source.name;

    // A capture device that is not a monitor is listed with its description.
    changes.reset();
    int const source = stack.addSource("vz-test-microphone", "Test Microphone Two");
    EXPECT_TRUE(changes.waitDevices());
    EXPECT_TRUE(eventually([] {
        return hasDevice(platform::audio::listDevices(Direction::Capture), "vz-test-microphone", "Test Microphone Two");
    }));
    stack.removeModule(source);

    // A sink plugged in, then taken out again.
    changes.reset();
    int const sink = stack.addSink("vz-test-headphones", "Test Headphones Two");
    EXPECT_TRUE(changes.waitDevices());
    EXPECT_TRUE(eventually([] {
        return hasDevice(platform::audio::listDevices(Direction::Playback), "vz-test-headphones",
                         "Test Headphones Two");
    }));
    EXPECT_EQ(changes.defaults(), 0) << "plugging a sink in moved no default";

    // The default sink changed with pactl, as the desktop's sound settings do.
    changes.reset();
    stack.setDefaultSink("vz-test-headphones");
    EXPECT_TRUE(changes.waitDefault());
    EXPECT_EQ(platform::audio::defaultDevice(Direction::Playback), "vz-test-headphones");
    EXPECT_EQ(platform::audio::defaultSinkMonitor(), "vz-test-headphones.monitor");

    // Taking out the default sink changes the list and the default.
    changes.reset();
    stack.removeModule(sink);
    EXPECT_TRUE(changes.waitDevices());
    EXPECT_TRUE(changes.waitDefault());
    EXPECT_FALSE(hasName(platform::audio::listDevices(Direction::Playback), "vz-test-headphones"));
    EXPECT_NE(platform::audio::defaultDevice(Direction::Playback), "vz-test-headphones");
}

// No server when the program starts, one that comes later, goes away under the program and comes back.
TEST_P(PulseDevices, AnswersEmptyWithoutServerAndFindsItWhenItComesAndReturns)
{
    PulseStack stack(PulseStack::Options{GetParam(), false, true});
    ChangeLog changes;

    auto const asked = Clock::now();
    EXPECT_TRUE(platform::audio::listDevices(Direction::Playback).empty());
    EXPECT_TRUE(platform::audio::listDevices(Direction::Capture).empty());
    EXPECT_EQ(platform::audio::defaultDevice(Direction::Playback), "");
    EXPECT_EQ(platform::audio::defaultSinkMonitor(), "");
    EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(2500))
        << "the calls waited for a server that is not there";

    stack.startServer();
    EXPECT_TRUE(changes.waitDevices(4000));
    EXPECT_TRUE(eventually(
        [] { return hasName(platform::audio::listDevices(Direction::Playback), PulseStack::kSpeakers); }, 4000));

    changes.reset();
    stack.stopServer();
    EXPECT_TRUE(changes.waitDevices());
    EXPECT_TRUE(changes.waitDefault());
    auto const stopped = Clock::now();
    EXPECT_TRUE(platform::audio::listDevices(Direction::Playback).empty());
    EXPECT_EQ(platform::audio::defaultDevice(Direction::Playback), "");
    EXPECT_LT(Clock::now() - stopped, std::chrono::milliseconds(2500));

    changes.reset();
    stack.startServer();
    EXPECT_TRUE(changes.waitDevices(4000));
    EXPECT_TRUE(eventually(
        [] { return hasName(platform::audio::listDevices(Direction::Playback), PulseStack::kSpeakers); }, 4000));
    EXPECT_EQ(platform::audio::defaultDevice(Direction::Playback), PulseStack::kSpeakers);
}

// A server that takes the connection and then answers nothing (stopped, hung) holds no caller up for long.
TEST(PulseDevicesHungServer, CallsGiveUpOnASilentServerAndFindItOnceItAnswers)
{
    PulseStack stack(PulseStack::Server::PulseAudio);
    stack.pauseServer();
    // The layer's first attempt (or, after an earlier test's server, its next retry) meets the silent server.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // The first call waits for the attempt a while; the next ones do not wait for it again.
    struct Call
    {
        std::function<bool()> answersEmpty;
        std::chrono::milliseconds limit;
    };
    auto const noSinks = [] { return platform::audio::listDevices(Direction::Playback).empty(); };
    auto const noDefault = [] { return platform::audio::defaultDevice(Direction::Playback).empty(); };
    auto const noMonitor = [] { return platform::audio::defaultSinkMonitor().empty(); };
    std::vector<Call> const calls = {{noSinks, std::chrono::milliseconds(2500)},
                                     {noDefault, std::chrono::milliseconds(300)},
                                     {noMonitor, std::chrono::milliseconds(300)},
                                     {noSinks, std::chrono::milliseconds(300)}};
    for (std::size_t call = 0; call < calls.size(); ++call) {
        auto const asked = Clock::now();
        EXPECT_TRUE(calls[call].answersEmpty()) << "call " << call;
        EXPECT_LT(Clock::now() - asked, calls[call].limit) << "call " << call;
    }
    stack.resumeServer();
    EXPECT_TRUE(eventually(
        [] { return hasName(platform::audio::listDevices(Direction::Playback), PulseStack::kSpeakers); }, 8000));
}

INSTANTIATE_TEST_SUITE_P(Servers, PulseDevices,
                         ::testing::Values(PulseStack::Server::PipeWire, PulseStack::Server::PulseAudio),
                         [](auto const& info) { return serverName(info.param); });

// A listener that is replaced is not running once the call returns, and nullptr silences the layer.
TEST(PulseDeviceListener, ReplacedListenerIsNeverCalledAgain)
{
    PulseStack stack(PulseStack::Server::PulseAudio);
    std::mutex mutex;
    int firstCalls = 0;
    bool firstRunning = false;
    // However the test ends, also by a failed assertion, the listener that holds these locals goes before them.
    struct Silence
    {
        ~Silence() { platform::audio::setChangeListener(nullptr); }
    } const silence;
    platform::audio::setChangeListener([&](bool, bool) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            firstRunning = true;
            ++firstCalls;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::lock_guard<std::mutex> lock(mutex);
        firstRunning = false;
    });
    // The first call comes once the layer has connected and read the lists; a loaded machine's server may take
    // the layer's second attempt, five seconds after the first.
    ASSERT_TRUE(eventually(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return firstCalls > 0;
        },
        15000));
    int const module = stack.addSink("vz-test-other", "Other");
    ASSERT_TRUE(eventually(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return firstRunning;
        },
        15000));
    platform::audio::setChangeListener(nullptr);
    int calls = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_FALSE(firstRunning);
        calls = firstCalls;
    }
    stack.removeModule(module);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(firstCalls, calls);
}

} // namespace devices_test
