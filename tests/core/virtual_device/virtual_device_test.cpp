#include "core/virtual_device/virtual_device.h"

#include "core/video/driver/extension_driver.h"
#include "core/video/driver/i_driver.h"
#include "core/video/driver/system_extension_installer.h"
#include "core/virtual_device/virtual_device_environment.h"
#include "libcore/log/logger.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "tests/support/log_reader.h"
#include "tests/support/neutral_core.h"
#include "tests/support/runtime_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace {

using core::VirtualDevice;
using core::video::driver::ClientInfo;
using core::video::driver::ExtensionDriver;
using core::video::driver::ExtensionStatus;
using core::video::driver::IDriver;
using core::video::driver::IDriverListener;
using core::video::driver::ISystemExtensionInstallerCallback;
using namespace std::chrono_literals;

constexpr int generousMs = 20000;

std::shared_ptr<core::media::ImageSample> makeFrame(int sequence)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    auto frame = std::make_shared<core::media::ImageSample>(image);
    frame->m_startTime = std::chrono::milliseconds(sequence);
    return frame;
}

// A driver of the test's own: its client table is what the test sets, every push is written down with the thread
// it came from, and a gate can hold a push inside the driver.
class TestDriver : public IDriver
{
public:
    struct Push
    {
        int sequence;
        std::thread::id thread;
    };

    void setVideoCore(core::video::ICore* core) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_core = core;
    }
    std::vector<int> clients() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> pids;
        for (auto const& client : m_clients)
            pids.push_back(client.pid);
        return pids;
    }
    std::vector<ClientInfo> clientsInfo() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_polls;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_pollOpen; });
        return m_clients;
    }
    void setListener(IDriverListener* listener) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listener = listener;
    }
    IDriverListener* listener()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_listener;
    }
    // A closed poll holds clientsInfo() inside the driver, as a driver waiting on its socket would.
    void setPollOpen(bool open)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pollOpen = open;
        m_changed.notify_all();
    }
    bool waitPollCount(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(generousMs), [&] { return m_polls >= count; });
    }
    void push(std::shared_ptr<core::media::ImageSample> const& sample) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        m_pushes.push_back({static_cast<int>(sample->m_startTime.count()), std::this_thread::get_id()});
        m_changed.notify_all();
    }

    void setClients(std::vector<ClientInfo> clients)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clients = std::move(clients);
    }
    int polls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_polls;
    }
    core::video::ICore* core()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_core;
    }
    void setCameraName(std::string const& name) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_names.push_back(name);
    }
    std::vector<std::string> cameraNames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_names;
    }
    std::vector<Push> pushes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pushes;
    }
    void setOpen(bool open)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = open;
        m_changed.notify_all();
    }
    bool waitEntered(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(generousMs), [&] { return m_entered >= count; });
    }
    bool waitPushes(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(generousMs),
                                  [&] { return m_pushes.size() >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ClientInfo> m_clients;
    std::vector<Push> m_pushes;
    std::vector<std::string> m_names;
    core::video::ICore* m_core = nullptr;
    int m_polls = 0;
    int m_entered = 0;
    bool m_open = true;
    bool m_pollOpen = true;
    IDriverListener* m_listener = nullptr;
};

// Plays the installer: writes down the requests and keeps the callback, through which the test answers.
class TestInstaller : public core::IExtensionRequests
{
public:
    explicit TestInstaller(std::vector<std::string>& requests) : m_requests(requests) {}
    void install() override { m_requests.push_back("install"); }
    bool checkIsRunning() override
    {
        m_requests.push_back("properties");
        return true;
    }

private:
    std::vector<std::string>& m_requests;
};

// The parts a test device is built from, and what happened to them.
struct Rig
{
    std::chrono::milliseconds now{100000};
    TestDriver* older = nullptr;
    bool olderFails = false;
    // Extension drivers made so far, and the logFailure flag of each attempt.
    std::vector<TestDriver*> extensionDrivers;
    std::vector<bool> extensionAttempts;
    int extensionFailures = 0;
    std::vector<std::string> requests;
    ISystemExtensionInstallerCallback* callback = nullptr;

    VirtualDevice::Environment environment(std::chrono::milliseconds pollInterval = 1h,
                                           std::chrono::milliseconds retryDelay = 1h)
    {
        VirtualDevice::Environment environment;
        environment.clock = [this] { return now; };
        environment.pollInterval = pollInterval;
        environment.retryDelay = retryDelay;
        environment.makeOlderDriver = [this]() -> std::unique_ptr<IDriver> {
            if (olderFails)
                throw std::runtime_error("Driver::Impl::openDaemonConnection: bootstrap_look_up() failed");
            auto driver = std::make_unique<TestDriver>();
            older = driver.get();
            return driver;
        };
        environment.makeExtensionDriver = [this](bool logFailure) -> std::unique_ptr<IDriver> {
            extensionAttempts.push_back(logFailure);
            if (extensionFailures > 0) {
                --extensionFailures;
                throw ExtensionDriver::ExtensionDriverException();
            }
            auto driver = std::make_unique<TestDriver>();
            extensionDrivers.push_back(driver.get());
            return driver;
        };
        environment.makeInstaller = [this](ISystemExtensionInstallerCallback* installerCallback) {
            callback = installerCallback;
            return std::make_unique<TestInstaller>(requests);
        };
        return environment;
    }
};

ClientInfo client(int pid, int width = 1280, int height = 720)
{
    ClientInfo info;
    info.pid = pid;
    info.width = width;
    info.height = height;
    info.fps = 60;
    return info;
}

// Runs the event loop until the driver has been polled `count` more times; the poll in which the last of them
// happened has finished by then (it runs on this thread).
void waitPolls(TestDriver* driver, int count)
{
    int const target = driver->polls() + count;
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver->polls() >= target; }, generousMs));
}

TEST(VirtualDeviceConsumer, AnswersAsTheOutputOfARGB32FramesThatAlwaysTakesAudio)
{
    Rig rig;
    VirtualDevice device(rig.environment());
    EXPECT_EQ(device.requiredVideoFormat(), core::media::PixelFormat::ARGB32);
    EXPECT_TRUE(device.canChangeVideoFrameSize());
    EXPECT_TRUE(device.canReceiveNextAudioFrame());
    float const samples[4] = {0, 0, 0, 0};
    device.pushAudioFrame(samples, 2, 0ms);
    EXPECT_EQ(rig.requests, std::vector<std::string>{"properties"});
}

TEST(VirtualDeviceAdmission, WithoutAnyDriverEveryFrameIsRefusedAndThePollFindsNobody)
{
    Rig rig;
    rig.olderFails = true;
    VirtualDevice device(rig.environment(10ms));
    EXPECT_FALSE(device.isVideoDriverAvailable());
    for (int i = 0; i < 3; ++i) {
        rig.now += 2s;
        EXPECT_FALSE(device.canReceiveNextVideoFrame());
    }
    QTest::qWait(50);
    EXPECT_TRUE(device.videoClients().empty());
    EXPECT_TRUE(device.videoClientsInfo().empty());
}

TEST(VirtualDeviceAdmission, WithoutClientsOneFrameASecondUnlessFullScreenBroadcast)
{
    Rig rig;
    VirtualDevice device(rig.environment());
    ASSERT_TRUE(device.isVideoDriverAvailable());

    struct Step
    {
        std::chrono::milliseconds at;
        bool broadcast;
        bool admitted;
    };
    // Times from the first offered frame.
    Step const steps[] = {
        {0ms, false, true},     {33ms, false, false},   {999ms, false, false}, {1000ms, false, true},
        {1033ms, false, false}, {1500ms, true, true},   {1533ms, true, true},  {1600ms, false, false},
        {2000ms, false, true},  {2999ms, false, false}, {3000ms, false, true},
    };
    auto const start = rig.now;
    for (auto const& step : steps) {
        rig.now = start + step.at;
        device.setIsFullScreenBroadcast(step.broadcast);
        EXPECT_EQ(device.isFullScreenBroadcast(), step.broadcast);
        EXPECT_EQ(device.canReceiveNextVideoFrame(), step.admitted) << "at " << step.at.count() << " ms";
    }
}

TEST(VirtualDeviceAdmission, WithAClientEveryFramePassesAndThisProcessCountsAsNobody)
{
    Rig rig;
    VirtualDevice device(rig.environment(10ms));
    ASSERT_TRUE(device.canReceiveNextVideoFrame());

    // Only this process has the camera open: nobody, so still one frame a second.
    rig.older->setClients({client(static_cast<int>(::getpid()))});
    waitPolls(rig.older, 2);
    EXPECT_TRUE(device.videoClients().empty());
    rig.now += 10ms;
    EXPECT_FALSE(device.canReceiveNextVideoFrame());

    rig.older->setClients({client(static_cast<int>(::getpid())), client(4242)});
    waitPolls(rig.older, 2);
    EXPECT_EQ(device.videoClients(), std::vector<int>{4242});
    for (int i = 0; i < 5; ++i) {
        rig.now += 10ms;
        EXPECT_TRUE(device.canReceiveNextVideoFrame());
    }
}

TEST(VirtualDevicePoll, SignalsFollowTheClientListInOrder)
{
    Rig rig;
    VirtualDevice device(rig.environment(10ms));
    std::vector<std::string> emitted;
    QObject::connect(&device, &VirtualDevice::videoClientsChanged, [&] { emitted.push_back("clients"); });
    QObject::connect(&device, &VirtualDevice::clientsResolutionChanged, [&] { emitted.push_back("resolution"); });

    struct Step
    {
        char const* what;
        std::vector<ClientInfo> clients;
        std::vector<std::string> expected;
    };
    std::vector<Step> const steps = {
        {"nobody yet", {}, {}},
        {"a client appears", {client(100, 1280, 720)}, {"clients", "resolution"}},
        {"nothing changes", {client(100, 1280, 720)}, {}},
        {"it reopens at another size", {client(100, 640, 480)}, {"resolution"}},
        {"only the height changes", {client(100, 640, 360)}, {"resolution"}},
        {"a second one joins", {client(100, 640, 360), client(200, 640, 360)}, {"clients", "resolution"}},
        {"the same two, listed the other way round", {client(200, 640, 360), client(100, 640, 360)}, {}},
        {"one is replaced by another", {client(200, 640, 360), client(300, 640, 360)}, {"clients", "resolution"}},
        {"all leave", {}, {"clients", "resolution"}},
    };
    // Polls run on this thread: the first after the list is set sees it, the second sees no change.
    for (auto const& step : steps) {
        std::vector<std::string> seen;
        auto const before = emitted.size();
        rig.older->setClients(step.clients);
        waitPolls(rig.older, 2);
        seen.assign(emitted.begin() + static_cast<long>(before), emitted.end());
        EXPECT_EQ(seen, step.expected) << step.what;
        std::vector<int> pids;
        for (auto const& entry : step.clients)
            pids.push_back(entry.pid);
        EXPECT_EQ(device.videoClients(), pids) << step.what;
    }
}

TEST(VirtualDevicePoll, ClientsOfAllDriversAreListedInDriverOrder)
{
    Rig rig;
    VirtualDevice device(rig.environment(10ms));
    rig.callback->onExtensionRequestEnabledResult({ExtensionStatus{true, false, false}});
    ASSERT_EQ(rig.extensionDrivers.size(), 1u);
    rig.extensionDrivers[0]->setClients({client(7, 640, 480)});
    rig.older->setClients({client(9, 1920, 1080)});
    waitPolls(rig.extensionDrivers[0], 2);
    EXPECT_EQ(device.videoClients(), (std::vector<int>{9, 7}));
    ASSERT_EQ(device.videoClientsInfo().size(), 2u);
    EXPECT_EQ(device.videoClientsInfo()[1].width, 640);
}

struct PropertiesCase
{
    char const* what;
    std::vector<ExtensionStatus> statuses;
    bool driverStarted;
    bool installRequested;
};

class VirtualDeviceProperties : public ::testing::TestWithParam<PropertiesCase>
{
};

TEST_P(VirtualDeviceProperties, AnswerDecidesBetweenDriverActivationAndNothing)
{
    auto const& param = GetParam();
    Rig rig;
    test_support::NeutralCore videoCore;
    VirtualDevice device(rig.environment());
    device.setVideoCore(&videoCore);
    EXPECT_EQ(rig.older->core(), &videoCore);
    ASSERT_NE(rig.callback, nullptr);
    rig.requests.clear();

    rig.callback->onExtensionRequestEnabledResult(param.statuses);

    EXPECT_EQ(rig.extensionDrivers.size(), param.driverStarted ? 1u : 0u);
    EXPECT_EQ(device.isExtensionEnabled(), param.driverStarted);
    EXPECT_EQ(rig.requests, param.installRequested ? std::vector<std::string>{"install"} : std::vector<std::string>{});
    if (param.driverStarted) {
        EXPECT_EQ(rig.extensionDrivers[0]->core(), &videoCore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, VirtualDeviceProperties,
    ::testing::Values(
        PropertiesCase{"one enabled", {{true, false, false}}, true, false},
        PropertiesCase{"one enabled and one uninstalling", {{true, false, false}, {false, false, true}}, true, false},
        PropertiesCase{"no instance", {}, false, true},
        PropertiesCase{"awaiting approval", {{false, true, false}}, false, true},
        PropertiesCase{"awaiting and uninstalling", {{false, true, false}, {false, false, true}}, false, true},
        PropertiesCase{"installed but not enabled", {{false, false, false}}, false, false},
        PropertiesCase{"not enabled beside awaiting", {{false, true, false}, {false, false, false}}, false, false}));

TEST(VirtualDeviceExtension, ActivationSuccessAsksForThePropertiesAndApprovalIsSignalled)
{
    Rig rig;
    VirtualDevice device(rig.environment());
    int approvals = 0;
    QObject::connect(&device, &VirtualDevice::extensionInstallationInProgress, [&] { ++approvals; });
    rig.requests.clear();
    device.installExtension();
    rig.callback->onExtensionInstallationInProgress();
    rig.callback->onExtensionRequestSuccess();
    rig.callback->onExtensionRequestError();
    EXPECT_EQ(rig.requests, (std::vector<std::string>{"install", "properties"}));
    EXPECT_EQ(approvals, 1);
    EXPECT_FALSE(device.isExtensionEnabled());
}

TEST(VirtualDeviceExtension, TheCameraNameReachesTheExtensionDriverMadeLaterAndEachChange)
{
    Rig rig;
    VirtualDevice device(rig.environment());
    device.setCameraName(QStringLiteral("Studio 2"));
    rig.callback->onExtensionRequestEnabledResult({{true, false, false}});
    ASSERT_EQ(rig.extensionDrivers.size(), 1u);
    device.setCameraName(QStringLiteral("Studio 3"));
    EXPECT_EQ(rig.extensionDrivers[0]->cameraNames(), (std::vector<std::string>{"Studio 2", "Studio 3"}));
    EXPECT_TRUE(rig.older->cameraNames().empty()) << "the older daemon's camera takes no name";
}

TEST(VirtualDeviceExtension, AFailedDriverIsRetriedOnceAfterTheDelay)
{
    Rig rig;
    rig.extensionFailures = 2;
    // No poll in this test: only the delayed retry.
    VirtualDevice device(rig.environment(1h, 30ms));
    rig.callback->onExtensionRequestEnabledResult({{true, false, false}});
    EXPECT_EQ(rig.extensionAttempts.size(), 1u);
    EXPECT_TRUE(device.isExtensionEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.extensionAttempts.size() >= 2; }, generousMs));
    QTest::qWait(200);
    EXPECT_EQ(rig.extensionAttempts.size(), 2u);
    EXPECT_TRUE(rig.extensionDrivers.empty());
}

TEST(VirtualDeviceExtension, ThePollMakesTheMissingDriverOnceAPollAndReportsOnlyAChange)
{
    Rig rig;
    rig.extensionFailures = 4;
    VirtualDevice device(rig.environment(20ms, 1h));
    rig.callback->onExtensionRequestEnabledResult({{true, false, false}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.extensionDrivers.empty(); }, generousMs));
    // The answer's own attempt may log its failure; the poll's repeats of the same failure may not.
    EXPECT_EQ(rig.extensionAttempts, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_GE(rig.older->polls(), 4);

    // Once there, it is polled for clients, and no second one is ever made.
    rig.extensionDrivers[0]->setClients({client(55)});
    waitPolls(rig.extensionDrivers[0], 2);
    EXPECT_EQ(device.videoClients(), std::vector<int>{55});
    rig.callback->onExtensionRequestEnabledResult({{true, false, false}});
    EXPECT_EQ(rig.extensionDrivers.size(), 1u);
}

TEST(VirtualDeviceDelivery, AsynchronousByDefaultAndDirectModePushesOnTheCallingThreadToEveryDriver)
{
    Rig rig;
    VirtualDevice device(rig.environment());
    rig.callback->onExtensionRequestEnabledResult({{true, false, false}});
    device.pushVideoFrame(makeFrame(0));
    for (TestDriver* driver : {rig.older, rig.extensionDrivers[0]}) {
        ASSERT_TRUE(driver->waitPushes(1));
        EXPECT_NE(driver->pushes()[0].thread, std::this_thread::get_id()) << "a worker of its own by default";
    }

    device.setAsynchronous(false);
    device.pushVideoFrame(makeFrame(1));
    for (TestDriver* driver : {rig.older, rig.extensionDrivers[0]}) {
        auto const pushes = driver->pushes();
        ASSERT_EQ(pushes.size(), 2u);
        EXPECT_EQ(pushes[1].sequence, 1);
        EXPECT_EQ(pushes[1].thread, std::this_thread::get_id());
    }
}

TEST(VirtualDeviceDelivery, SwitchingAsynchronousOffStopsTheWorkersBeforeTheNextDirectPush)
{
    Rig rig;
    VirtualDevice device(rig.environment());
    TestDriver* driver = rig.older;
    device.setAsynchronous(true);
    driver->setOpen(false);
    device.pushVideoFrame(makeFrame(1));
    ASSERT_TRUE(driver->waitEntered(1));
    // The worker is held in the driver with frame 1: two wait behind it, the next is dropped.
    device.pushVideoFrame(makeFrame(2));
    device.pushVideoFrame(makeFrame(3));
    device.pushVideoFrame(makeFrame(4));

    device.setAsynchronous(false);
    auto direct = std::async(std::launch::async, [&] {
        device.pushVideoFrame(makeFrame(5));
        return std::this_thread::get_id();
    });
    // The direct push waits for the worker to hand on what it holds and leave.
    EXPECT_EQ(direct.wait_for(100ms), std::future_status::timeout);
    driver->setOpen(true);
    ASSERT_EQ(direct.wait_for(std::chrono::milliseconds(generousMs)), std::future_status::ready);
    auto const directThread = direct.get();

    auto const pushes = driver->pushes();
    ASSERT_EQ(pushes.size(), 4u);
    std::vector<int> sequences;
    for (auto const& push : pushes)
        sequences.push_back(push.sequence);
    EXPECT_EQ(sequences, (std::vector<int>{1, 2, 3, 5}));
    EXPECT_NE(pushes[0].thread, directThread);
    EXPECT_EQ(pushes[1].thread, pushes[0].thread);
    EXPECT_EQ(pushes[2].thread, pushes[0].thread);
    EXPECT_EQ(pushes[3].thread, directThread);

    // Asynchronous again: a new worker.
    device.setAsynchronous(true);
    device.pushVideoFrame(makeFrame(6));
    ASSERT_TRUE(driver->waitPushes(5));
    auto const last = driver->pushes().back();
    EXPECT_EQ(last.sequence, 6);
    EXPECT_NE(last.thread, std::this_thread::get_id());
}

TEST(VirtualDeviceStandard, WithNeitherDaemonNorExtensionProgramItRunsWithoutDrivers)
{
    test_support::RuntimeFolder folder;
    ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    ::setenv("VZ_CAMERA_EXTENSION_ID", ("com.vezmora.device" + std::to_string(::getpid())).c_str(), 1);
    ::setenv("VZ_CAMERA_EXTENSION_PROGRAM", (folder.path() / "missing").c_str(), 1);
    // A logger of the test's own, read while the device runs: the answers come when the request threads and the
    // event loop get to them, which may take a while on a loaded machine.
    test_support::TempFolder logs;
    auto const logged = [&] {
        std::string text;
        for (auto const& file : test_support::logFiles(logs.path()))
            text += test_support::readFile(file);
        return text;
    };
    P7::Logger::Options const saved = P7::Logger::getConfig();
    {
        P7::Logger logger({{"/P7.Dir", logs.str()}});
        VirtualDevice device;
        EXPECT_FALSE(device.isVideoDriverAvailable());
        // Nothing installed: the answer asks for an activation, which finds no program.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return logged().find("On installation error") != std::string::npos; }, generousMs))
            << logged();
        EXPECT_FALSE(device.isExtensionEnabled());
        EXPECT_FALSE(device.canReceiveNextVideoFrame());
    }
    P7::Logger::getConfig() = saved;
    std::string const text = logged();
    EXPECT_EQ(text.find("Failed while creating video driver:"), std::string::npos)
        << "no daemon's driver is offered where no such daemon exists: " << text;
    EXPECT_NE(text.find("Starting extension installation"), std::string::npos) << text;
    EXPECT_NE(text.find("Error: Extension Not Found"), std::string::npos) << text;
    for (char const* name :
         {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "VZ_CAMERA_EXTENSION_ID", "VZ_CAMERA_EXTENSION_PROGRAM"})
        ::unsetenv(name);
}

void pollWaitingInADriver(bool asynchronous);

TEST(VirtualDevicePoll, APollWaitingInADriverNeverHoldsTheFramePath)
{
    for (bool const asynchronous : {true, false}) {
        SCOPED_TRACE(asynchronous ? "asynchronous" : "direct");
        pollWaitingInADriver(asynchronous);
    }
}

void pollWaitingInADriver(bool asynchronous)
{
    Rig rig;
    VirtualDevice device(rig.environment(10ms));
    device.setAsynchronous(asynchronous);
    device.setIsFullScreenBroadcast(true);
    TestDriver* driver = rig.older;
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver->polls() > 0; }, generousMs));
    driver->setPollOpen(false);
    int const polls = driver->polls();

    // This thread is the UI thread: its next poll stays inside the driver while another thread offers frames and
    // then lets the poll go.
    auto pusher = std::async(std::launch::async, [&] {
        std::vector<std::chrono::steady_clock::duration> took;
        if (!driver->waitPollCount(polls + 1))
            return took;
        for (int i = 0; i < 5; ++i) {
            auto const start = std::chrono::steady_clock::now();
            if (device.canReceiveNextVideoFrame())
                device.pushVideoFrame(makeFrame(i));
            took.push_back(std::chrono::steady_clock::now() - start);
        }
        driver->setPollOpen(true);
        return took;
    });
    // Lets the poll go after a while whatever happens, so that a frame path held by the poll fails the test
    // instead of hanging it.
    auto watchdog = std::async(std::launch::async, [&] {
        if (pusher.wait_for(3s) != std::future_status::ready)
            driver->setPollOpen(true);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pusher.wait_for(0ms) == std::future_status::ready; }, generousMs));
    watchdog.wait();
    auto const took = pusher.get();
    ASSERT_EQ(took.size(), 5u);
    for (auto const& each : took)
        EXPECT_LT(each, 50ms) << "a frame waited for the poll";
    // The worker of asynchronous mode drops what its queue of two cannot hold.
    EXPECT_TRUE(driver->waitPushes(asynchronous ? 2 : 5));
}

TEST(VirtualDeviceEvents, ADriversClientChangeIsSignalledWithoutWaitingForThePoll)
{
    Rig rig;
    VirtualDevice device(rig.environment());
    rig.callback->onExtensionRequestEnabledResult({{true, false, false}});
    TestDriver* driver = rig.extensionDrivers.at(0);
    IDriverListener* listener = driver->listener();
    ASSERT_NE(listener, nullptr) << "the device listens to the drivers it makes";

    std::vector<std::string> emitted;
    QObject::connect(&device, &VirtualDevice::videoClientsChanged, [&] { emitted.push_back("clients"); });
    QObject::connect(&device, &VirtualDevice::clientsResolutionChanged, [&] { emitted.push_back("resolution"); });
    driver->setClients({client(77, 640, 480)});
    // From the driver's own thread, as its link thread tells it; the signals come on this one.
    auto const told = std::chrono::steady_clock::now();
    std::thread([&] { listener->driverClientsChanged(driver); }).join();
    EXPECT_TRUE(emitted.empty()) << "nothing runs on the driver's thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !emitted.empty(); }, generousMs));
    auto const latency = std::chrono::steady_clock::now() - told;
    EXPECT_LT(latency, 200ms);
    EXPECT_EQ(emitted, (std::vector<std::string>{"clients", "resolution"}));
    EXPECT_EQ(device.videoClients(), std::vector<int>{77});
}

TEST(VirtualDeviceEvents, ALostLinkAsksWhetherTheExtensionRunsAtMostFourTimesAMinute)
{
    Rig rig;
    VirtualDevice device(rig.environment(10ms));
    rig.callback->onExtensionRequestEnabledResult({{true, false, false}});
    TestDriver* driver = rig.extensionDrivers.at(0);
    IDriverListener* listener = driver->listener();
    ASSERT_NE(listener, nullptr);
    rig.requests.clear();
    auto const asked = [&] { return std::count(rig.requests.begin(), rig.requests.end(), "properties"); };

    struct Step
    {
        char const* what;
        std::chrono::milliseconds advance;
        int losses;
        long expected;
    };
    // The poll runs every 10 ms all along: while the link stays lost it asks again a quarter of a minute after
    // the last question.
    Step const steps[] = {
        {"the first loss asks at once", 0ms, 1, 1},
        {"the link comes and goes within seconds", 1s, 2, 3},
        {"the fourth within the minute", 1s, 1, 4},
        {"no fifth within the minute", 1s, 3, 4},
        {"the poll keeps silent within the minute too", 15s, 0, 4},
        {"a minute after the first, one place came free", 43s, 0, 5},
    };
    for (auto const& step : steps) {
        rig.now += step.advance;
        for (int i = 0; i < step.losses; ++i) {
            listener->driverLinkLost(driver);
            QTest::qWait(5);
        }
        QTest::qWait(50);
        EXPECT_EQ(asked(), step.expected) << step.what;
    }

    // Back: no more questions however long it stays.
    listener->driverLinkRestored(driver);
    QTest::qWait(20);
    rig.now += 10min;
    QTest::qWait(50);
    EXPECT_EQ(asked(), 5) << "a restored link asks nothing";
}

} // namespace
