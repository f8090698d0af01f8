// The virtual device and its extension driver against the real camera-extension program, started as a process of
// the test's own: a stopped program must not slow the frame path, a second connection must not take the sink, and
// a program that dies is started again and fed.

#include "core/virtual_device/virtual_device.h"

#include "core/video/driver/extension_driver.h"
#include "core/video/driver/i_driver.h"
#include "core/video/driver/system_extension_installer.h"
#include "core/virtual_device/virtual_device_environment.h"
#include "libcore/media/image_sample.h"
#include "platform/cmio/client.h"
#include "platform/cmio/server.h"
#include "platform/machine/login_items.h"
#include "platform/sysext/extension_manager.h"
#include "tests/support/neutral_core.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/raw_video_reader.h"
#include "tests/support/runtime_folder.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace device_extension_test {

using core::VirtualDevice;
using core::video::driver::ExtensionDriver;
using core::video::driver::IDriver;
using core::video::driver::ISystemExtensionInstallerCallback;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace cmio = platform::cmio;

constexpr int generousMs = 20000;

std::string program()
{
    return qEnvironmentVariable("VZ_CAMERA_EXTENSION_BINARY").toStdString();
}

std::shared_ptr<core::media::ImageSample> makeFrame(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgb(0x30, 0x60, 0x90));
    return std::make_shared<core::media::ImageSample>(image);
}

bool answers(std::string const& bundleId)
{
    cmio::ClientConnection probe;
    return probe.connect(bundleId) == cmio::status::ok;
}

// One run of the extension program on the test's bundle identifier; killed at the end whatever happened, and
// woken first in case a test left it stopped.
class ExtensionProcess
{
public:
    explicit ExtensionProcess(std::string const& bundleId)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VZ_CAMERA_EXTENSION_ID", QString::fromStdString(bundleId));
        environment.insert("VZ_CAMERA_NODE_NAME", QString::fromStdString("vz-test-device-" + bundleId));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(QString::fromStdString(m_runtimeLog));
        m_process.start(QString::fromStdString(program()), QStringList());
        EXPECT_TRUE(m_process.waitForStarted(10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers(bundleId); }, generousMs)) << "the extension never listened";
    }
    ~ExtensionProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid(), SIGCONT);
            m_process.kill();
            m_process.waitForFinished(10000);
        }
        std::remove(m_runtimeLog.c_str());
    }
    int pid() const { return int(m_process.processId()); }

private:
    std::string m_runtimeLog = "/tmp/vz-device-extension-" + std::to_string(::getpid()) + ".log";
    QProcess m_process;
};

// Wakes a stopped process when it goes, also when an assertion left the test early.
struct ContinueOnExit
{
    int pid;
    ~ContinueOnExit() { ::kill(pid, SIGCONT); }
};

class TestInstaller : public core::IExtensionRequests
{
public:
    void install() override {}
    bool checkIsRunning() override
    {
        ++checks;
        return true;
    }
    int checks = 0;
};

// A virtual device whose extension driver is the real one and whose installer is the test's: the test says when
// the extension counts as enabled.
struct DeviceRig
{
    ExtensionDriver* driver = nullptr;
    ISystemExtensionInstallerCallback* callback = nullptr;
    TestInstaller* installer = nullptr;

    VirtualDevice::Environment environment()
    {
        VirtualDevice::Environment environment;
        environment.clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
        };
        environment.makeExtensionDriver = [this](bool logFailure) -> std::unique_ptr<IDriver> {
            auto made = std::make_unique<ExtensionDriver>(logFailure);
            driver = made.get();
            return made;
        };
        environment.makeInstaller = [this](ISystemExtensionInstallerCallback* installerCallback) {
            callback = installerCallback;
            auto made = std::make_unique<TestInstaller>();
            installer = made.get();
            return made;
        };
        return environment;
    }
};

class ForcingEngine : public test_support::NeutralCore
{
public:
    bool isForceDriverOutputResolution() const override { return true; }
};

class VirtualDeviceWithExtension : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        bundleId = "test.vezmora.device." + std::to_string(::getpid()) + "." + std::to_string(++counter);
        ::setenv("VZ_CAMERA_EXTENSION_ID", bundleId.c_str(), 1);
        ASSERT_FALSE(program().empty()) << "VZ_CAMERA_EXTENSION_BINARY names the extension program";
    }
    void TearDown() override { ::unsetenv("VZ_CAMERA_EXTENSION_ID"); }

    test_support::RuntimeFolder runtime;
    std::string bundleId;
};

struct PeriodStats
{
    // How late each frame started after its place in the 30-a-second schedule.
    double p99LatenessMs = 0;
    double maxLatenessMs = 0;
    double longestCallMs = 0;
    // The frame path's own time per frame: canReceiveNextVideoFrame and pushVideoFrame.
    double p99CallMs = 0;
    std::size_t frames = 0;
    // The same of a thread that only sleeps to the same schedule at the same time: what the machine's load alone
    // costs a thread in that window.
    double controlP99LatenessMs = 0;
    double controlMaxLatenessMs = 0;
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

// Pushes frames through the device at 30 a second from a thread of its own, as the video thread does, for the
// given time, while this (the UI) thread runs the event loop and with it the device's poll. `during` runs on this
// thread at the given offsets; after each the frame size changes, so that the forced size changes too.
PeriodStats pushAtThirtyFramesASecond(VirtualDevice* device, std::chrono::milliseconds length,
                                      std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> during)
{
    constexpr auto period = std::chrono::microseconds(33333);
    std::atomic<bool> stop{false};
    std::atomic<bool> large{true};
    // Made beforehand, as the video thread pushes frames the engine has composed already.
    auto const largeFrame = makeFrame(1280, 720);
    auto const smallFrame = makeFrame(960, 540);
    std::vector<double> lateness;
    std::vector<double> controlLateness;
    double longestCall = 0;
    std::vector<double> calls;
    std::thread control([&] {
        auto next = Clock::now();
        while (!stop) {
            next += period;
            std::this_thread::sleep_until(next);
            controlLateness.push_back(std::chrono::duration<double, std::milli>(Clock::now() - next).count());
        }
    });
    std::thread pusher([&] {
        auto next = Clock::now();
        while (!stop) {
            next += period;
            std::this_thread::sleep_until(next);
            auto const start = Clock::now();
            lateness.push_back(std::chrono::duration<double, std::milli>(start - next).count());
            if (device && device->canReceiveNextVideoFrame())
                device->pushVideoFrame(large ? largeFrame : smallFrame);
            double const call = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            calls.push_back(call);
            longestCall = std::max(longestCall, call);
        }
    });
    auto const begin = Clock::now();
    for (auto& [at, action] : during) {
        QTest::qWait(int(std::chrono::duration_cast<std::chrono::milliseconds>(begin + at - Clock::now()).count()));
        action();
        large = !large;
        // The UI side asks as well, as the program's panels do.
        if (device)
            device->videoClientsInfo();
    }
    QTest::qWait(int(std::chrono::duration_cast<std::chrono::milliseconds>(begin + length - Clock::now()).count()));
    stop = true;
    pusher.join();
    control.join();
    PeriodStats stats;
    stats.controlP99LatenessMs = percentile(controlLateness, 0.99);
    stats.controlMaxLatenessMs =
        controlLateness.empty() ? 0 : *std::max_element(controlLateness.begin(), controlLateness.end());
    stats.p99LatenessMs = percentile(lateness, 0.99);
    stats.maxLatenessMs = lateness.empty() ? 0 : *std::max_element(lateness.begin(), lateness.end());
    stats.longestCallMs = longestCall;
    stats.p99CallMs = percentile(calls, 0.99);
    stats.frames = lateness.size();
    return stats;
}

TEST_F(VirtualDeviceWithExtension, AStoppedExtensionNeverSlowsTheFramePath)
{
    ExtensionProcess extension(bundleId);
    for (bool const asynchronous : {true, false}) {
        SCOPED_TRACE(asynchronous ? "asynchronous" : "direct");
        DeviceRig rig;
        ForcingEngine engine;
        VirtualDevice device(rig.environment());
        device.setVideoCore(&engine);
        device.setAsynchronous(asynchronous);
        // Every frame passes, as in a full-screen broadcast, so that each one reaches the driver.
        device.setIsFullScreenBroadcast(true);
        rig.callback->onExtensionRequestEnabledResult({{true, false, false}});
        ASSERT_NE(rig.driver, nullptr);

        ContinueOnExit wake{extension.pid()};
        std::uint64_t sentWhileStopped = 0;
        PeriodStats const stats = pushAtThirtyFramesASecond(&device, 8000ms,
                                                            {{700ms, [&] { ::kill(extension.pid(), SIGSTOP); }},
                                                             {1500ms, [] {}},
                                                             {2500ms, [] {}},
                                                             {3500ms, [] {}},
                                                             {4500ms, [] {}},
                                                             {6000ms,
                                                              [&] {
                                                                  sentWhileStopped = rig.driver->sentFrames();
                                                                  ::kill(extension.pid(), SIGCONT);
                                                              }},
                                                             {7000ms, [] {}}});
        std::cout << (asynchronous ? "asynchronous" : "direct") << ": " << stats.frames << " frames, lateness p99 "
                  << stats.p99LatenessMs << " ms, max " << stats.maxLatenessMs << " ms, canReceive+push p99 "
                  << stats.p99CallMs << " ms, longest " << stats.longestCallMs
                  << " ms; a thread that only sleeps meanwhile: p99 " << stats.controlP99LatenessMs << " ms, max "
                  << stats.controlMaxLatenessMs << " ms" << std::endl;
        // The frame path costs the thread under 2 ms a frame at the 99th percentile, and no frame starts much
        // later than the machine's load made a thread that only sleeps at the same time: one that waited on the
        // stopped program would be a second late. (A thread preempted for a few milliseconds on a busy machine is
        // the scheduler's doing, whichever thread it hits, so both the calls and the lateness are bounded against
        // what the control thread saw, not to 2 ms alone.)
        EXPECT_LE(stats.p99CallMs, 2.0 + stats.controlP99LatenessMs);
        EXPECT_LT(stats.longestCallMs, 10.0 + stats.controlMaxLatenessMs);
        EXPECT_LE(stats.p99LatenessMs, 5.0 + std::max(stats.controlP99LatenessMs, stats.controlMaxLatenessMs));
        EXPECT_GE(stats.frames, 230u);
        // Awake again, it takes frames again.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                device.pushVideoFrame(makeFrame(1280, 720));
                return rig.driver->sentFrames() > sentWhileStopped + 2;
            },
            generousMs));
        EXPECT_TRUE(rig.driver->isLinked());
        EXPECT_EQ(rig.installer->checks, 1) << "a stopped program is not a lost one";
    }
}

TEST_F(VirtualDeviceWithExtension, ASecondConnectionCannotTakeTheSinkWhileTheDriverFeedsIt)
{
    ExtensionProcess extension(bundleId);
    DeviceRig rig;
    VirtualDevice device(rig.environment());
    device.setIsFullScreenBroadcast(true);
    rig.callback->onExtensionRequestEnabledResult({{true, false, false}});
    ASSERT_NE(rig.driver, nullptr);
    auto const feed = [&](std::uint64_t more) {
        std::uint64_t const target = rig.driver->sentFrames() + more;
        return QTest::qWaitFor(
            [&] {
                device.pushVideoFrame(makeFrame(640, 360));
                return rig.driver->sentFrames() >= target;
            },
            generousMs);
    };
    ASSERT_TRUE(feed(3));

    cmio::ClientConnection other;
    ASSERT_EQ(other.connect(bundleId), cmio::status::ok);
    std::shared_ptr<cmio::SimpleQueue> queue;
    ASSERT_EQ(other.copyBufferQueue(cmio::Server::sinkStreamId, {}, &queue), cmio::status::ok);
    EXPECT_EQ(other.startStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::illegalOperation);
    EXPECT_TRUE(feed(10)) << "the driver's frames keep arriving";
    EXPECT_TRUE(rig.driver->isLinked());
    EXPECT_EQ(rig.installer->checks, 1);
}

// Hears the extension's notifications on a connection of its own, to tell when the extension spoke.
class NotificationWatch
{
public:
    explicit NotificationWatch(std::string const& bundleId)
    {
        EXPECT_EQ(m_connection.connect(bundleId), cmio::status::ok);
        m_connection.setPropertiesChangedHandler([this](cmio::ObjectId, std::vector<cmio::Selector> const& changed) {
            if (std::find(changed.begin(), changed.end(), cmio::makeFourCC('c', 'l', 'i', 'e')) != changed.end()) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_times.push_back(Clock::now());
            }
        });
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd wait = {m_connection.descriptor(), POLLIN, 0};
                if (wait.fd < 0 || ::poll(&wait, 1, 20) < 0)
                    break;
                m_connection.processIncoming();
            }
        });
    }
    ~NotificationWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    // The first notification of a changed client list at or after the time.
    Clock::time_point firstAfter(Clock::time_point since)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto const& time : m_times)
            if (time >= since)
                return time;
        return {};
    }

private:
    cmio::ClientConnection m_connection;
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_times;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(VirtualDeviceWithExtension, ANewReaderReachesTheDeviceAsAnEvent)
{
    test_support::PipeWireStack stack;
    ExtensionProcess extension(bundleId);
    DeviceRig rig;
    VirtualDevice::Environment environment = rig.environment();
    // No poll in this test: only the extension's word can bring the change.
    environment.pollInterval = 1h;
    VirtualDevice device(std::move(environment));
    rig.callback->onExtensionRequestEnabledResult({{true, false, false}});
    ASSERT_NE(rig.driver, nullptr);
    NotificationWatch watch(bundleId);
    Clock::time_point signalled;
    QObject::connect(&device, &VirtualDevice::videoClientsChanged, [&] { signalled = Clock::now(); });

    auto const started = Clock::now();
    test_support::GstReader reader("vz-test-device-" + bundleId, 0, 640, 480);
    int const readerPid = reader.pid();
    ASSERT_GT(readerPid, 0);
    bool const seen = QTest::qWaitFor(
        [&] {
            auto const pids = device.videoClients();
            return std::find(pids.begin(), pids.end(), readerPid) != pids.end();
        },
        generousMs);
    reader.stop();
    ASSERT_TRUE(seen) << "the new reader never reached the device";
    Clock::time_point const told = watch.firstAfter(started);
    ASSERT_NE(told, Clock::time_point());
    auto const ms = [](Clock::duration duration) {
        return std::chrono::duration_cast<std::chrono::microseconds>(duration).count() / 1000.0;
    };
    std::cout << "reader started to extension's notification: " << ms(told - started)
              << " ms; notification to videoClientsChanged: " << ms(signalled - told) << " ms" << std::endl;
    EXPECT_LT(signalled - told, 100ms);
}

// An engine whose output rate the test sets, as the video settings set the engine's.
class RateEngine : public test_support::NeutralCore
{
public:
    std::uint32_t fps() const override { return rate; }
    std::atomic<std::uint32_t> rate{30};
};

// The rate at which the reader received frames, over `count` frames from the next one on, waited for with the
// event loop running.
double deliveredRate(test_support::RawVideoReader const& reader, int count)
{
    int const from = reader.framesReceived();
    if (!QTest::qWaitFor([&] { return reader.framesReceived() > from + count; }, generousMs))
        return 0;
    return reader.rateOver(from, count);
}

TEST_F(VirtualDeviceWithExtension, TheCameraOffersAndDeliversTheEnginesOutputRate)
{
    test_support::PipeWireStack stack;
    ExtensionProcess extension(bundleId);
    std::string const node = "vz-test-device-" + bundleId;
    {
        // Before the main program ever fed it: the waiting picture, at the engine's default rate.
        test_support::RawVideoReader waiting(node);
        ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.framesReceived() >= 5; }, generousMs)) << waiting.error();
        EXPECT_EQ(waiting.negotiatedRate(), std::make_pair(30, 1));
        EXPECT_NEAR(deliveredRate(waiting, 60), 30, 1.0);
    }

    DeviceRig rig;
    RateEngine engine;
    VirtualDevice device(rig.environment());
    device.setVideoCore(&engine);
    device.setIsFullScreenBroadcast(true);
    rig.callback->onExtensionRequestEnabledResult({{true, false, false}});
    ASSERT_NE(rig.driver, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.driver->isLinked(); }, generousMs));

    // The engine's frames at its rate, as the video thread pushes them.
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
        auto const frame = makeFrame(1280, 720);
        auto next = Clock::now();
        while (!stop) {
            next += std::chrono::nanoseconds(1s) / engine.rate.load();
            std::this_thread::sleep_until(next);
            if (device.canReceiveNextVideoFrame())
                device.pushVideoFrame(frame);
        }
    });
    struct StopPusher
    {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~StopPusher()
        {
            stop = true;
            thread.join();
        }
    } stopPusher{stop, pusher};

    test_support::RawVideoReader reader(node);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.framesReceived() >= 5; }, generousMs)) << reader.error();
    EXPECT_EQ(reader.negotiatedRate(), std::make_pair(30, 1));
    EXPECT_NEAR(deliveredRate(reader, 60), 30, 1.0);

    // The output rate changes: the camera offers the new one, and its reader is negotiated again at it.
    engine.rate = 25;
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.negotiatedRate() == std::make_pair(25, 1); }, generousMs))
        << reader.negotiatedRate().first << " " << reader.error();
    EXPECT_NEAR(deliveredRate(reader, 50), 25, 1.0);
    EXPECT_TRUE(reader.error().empty()) << reader.error();
    for (auto const& client : device.videoClientsInfo())
        EXPECT_EQ(client.fps, 25.0f);
}

TEST_F(VirtualDeviceWithExtension, AnExtensionThatDiedIsStartedAgainAndFedWithinThreeSeconds)
{
    // Registered as activation leaves it, so that the installer's properties request starts it.
    ::setenv("XDG_CONFIG_HOME", (runtime.path() / "config").c_str(), 1);
    ::setenv("VZ_CAMERA_EXTENSION_PROGRAM", program().c_str(), 1);
    ASSERT_FALSE(
        platform::machine::addLoginItem(platform::machine::autostartFolder(), bundleId, "Camera", program()).empty());
    struct KillOnExit
    {
        std::string bundleId;
        ~KillOnExit()
        {
            for (int i = 0; i < 10; ++i) {
                int const pid = platform::sysext::runningExtensionProcess(bundleId);
                if (pid == 0)
                    break;
                ::kill(pid, SIGCONT);
                ::kill(pid, SIGKILL);
                std::this_thread::sleep_for(50ms);
            }
            ::unsetenv("XDG_CONFIG_HOME");
            ::unsetenv("VZ_CAMERA_EXTENSION_PROGRAM");
        }
    } cleanup{bundleId};

    ExtensionDriver* driver = nullptr;
    VirtualDevice::Environment environment = VirtualDevice::Environment::standard();
    environment.makeExtensionDriver = [&](bool logFailure) -> std::unique_ptr<IDriver> {
        auto made = std::make_unique<ExtensionDriver>(logFailure);
        driver = made.get();
        return made;
    };
    VirtualDevice device(std::move(environment));
    device.setIsFullScreenBroadcast(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver && driver->isLinked(); }, generousMs))
        << "the properties request started the extension and the device fed it";
    int const first = platform::sysext::runningExtensionProcess(bundleId);
    ASSERT_GT(first, 0);

    ::kill(first, SIGKILL);
    auto const killed = Clock::now();
    Clock::time_point lost;
    Clock::time_point back;
    std::uint64_t sentBefore = 0;
    // What it waited for is told by the two times below.
    (void)QTest::qWaitFor(
        [&] {
            device.pushVideoFrame(makeFrame(640, 360));
            if (lost == Clock::time_point() && !driver->isLinked()) {
                lost = Clock::now();
                sentBefore = driver->sentFrames();
            }
            if (lost != Clock::time_point() && driver->isLinked() && driver->sentFrames() > sentBefore) {
                back = Clock::now();
                return true;
            }
            return false;
        },
        10000);
    ASSERT_NE(lost, Clock::time_point()) << "the loss was never seen";
    ASSERT_NE(back, Clock::time_point()) << "the extension was not started again, or not fed";
    int const second = platform::sysext::runningExtensionProcess(bundleId);
    EXPECT_NE(second, first);
    EXPECT_GT(second, 0);
    auto const took = std::chrono::duration_cast<std::chrono::milliseconds>(back - killed);
    std::cout << "killed to fed again: " << took.count() << " ms (loss seen after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(lost - killed).count() << " ms)" << std::endl;
    EXPECT_LT(took, 3000ms);
}

} // namespace device_extension_test
