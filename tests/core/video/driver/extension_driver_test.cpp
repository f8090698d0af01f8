#include "fake_camera_extension.h"

#include "core/video/driver/extension_driver.h"
#include "libcore/media/image_sample.h"
#include "tests/support/log_capture.h"
#include "tests/support/neutral_core.h"
#include "tests/support/runtime_folder.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace {

using core::video::driver::ClientInfo;
using core::video::driver::ExtensionDriver;
using core::video::driver::IDriver;
using core::video::driver::IDriverListener;
using namespace extension_test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr cmio::Selector kClients = cmio::makeFourCC('c', 'l', 'i', 'e');
constexpr cmio::Selector kForce = cmio::makeFourCC('f', 'o', 'r', 'e');

std::shared_ptr<core::media::ImageSample> blueFrame(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    return std::make_shared<core::media::ImageSample>(image);
}

std::vector<std::uint8_t> forcedSize(std::uint32_t width, std::uint32_t height, std::uint32_t force)
{
    std::vector<std::uint8_t> bytes(12);
    std::memcpy(bytes.data(), &width, 4);
    std::memcpy(bytes.data() + 4, &height, 4);
    std::memcpy(bytes.data() + 8, &force, 4);
    return bytes;
}

std::size_t countDriverLines(std::vector<test_support::LogRecord> const& records, std::string const& part)
{
    return std::size_t(std::count_if(records.begin(), records.end(), [&](test_support::LogRecord const& record) {
        return record.module == "virtual-camera" && record.text.find(part) != std::string::npos;
    }));
}

class ForcingEngine : public test_support::NeutralCore
{
public:
    bool isForceDriverOutputResolution() const override { return force; }
    std::atomic<bool> force{true};
};

// Writes down the driver's events with the time each came, and checks they come on the driver's own thread.
class RecordingListener : public IDriverListener
{
public:
    void driverClientsChanged(IDriver*) override { record("clients"); }
    void driverLinkLost(IDriver*) override { record("lost"); }
    void driverLinkRestored(IDriver*) override { record("restored"); }

    bool wait(std::string const& event, std::size_t count, std::chrono::milliseconds timeOut = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeOut, [&] { return countLocked(event) >= count; });
    }
    std::size_t count(std::string const& event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return countLocked(event);
    }
    // When the event came the count-th time (1 for the first).
    Clock::time_point when(std::string const& event, std::size_t count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::size_t seen = 0;
        for (auto const& entry : m_events) {
            if (entry.first == event && ++seen == count)
                return entry.second;
        }
        return {};
    }
    bool onCallingThread()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_onCallingThread;
    }

private:
    void record(std::string const& event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.emplace_back(event, Clock::now());
        m_onCallingThread = m_onCallingThread || std::this_thread::get_id() == m_testThread;
        m_changed.notify_all();
    }
    std::size_t countLocked(std::string const& event) const
    {
        return std::size_t(
            std::count_if(m_events.begin(), m_events.end(), [&](auto const& entry) { return entry.first == event; }));
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<std::string, Clock::time_point>> m_events;
    std::thread::id const m_testThread = std::this_thread::get_id();
    bool m_onCallingThread = false;
};

class ExtensionDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        bundleId = "com.vezmora.test.driver." + std::to_string(::getpid()) + "." + std::to_string(++counter);
        ::setenv("VZ_CAMERA_EXTENSION_ID", bundleId.c_str(), 1);
        extension.completeAtOnce = true;
        server = std::make_unique<cmio::Server>(extension);
        server->start(bundleId);
    }
    void TearDown() override
    {
        extension.releaseForceWrites();
        ::unsetenv("VZ_CAMERA_EXTENSION_ID");
    }

    // Pushes the frame until the extension has one more sample than before: frames pushed while the link thread
    // is busy replace each other, so one push alone may never be sent.
    static bool deliver(ExtensionDriver& driver, FakeCameraExtension& to, int width, int height)
    {
        std::size_t const before = to.sampleCount();
        auto const deadline = Clock::now() + 10s;
        while (Clock::now() < deadline) {
            driver.push(blueFrame(width, height));
            if (to.waitFor([&] { return to.samples.size() > before; }, 20ms))
                return true;
        }
        return false;
    }

    test_support::RuntimeFolder runtime;
    std::string bundleId;
    FakeCameraExtension extension;
    std::unique_ptr<cmio::Server> server;
};

TEST_F(ExtensionDriverTest, WithoutARunningExtensionTheConstructorThrows)
{
    server->stop();
    EXPECT_THROW(ExtensionDriver driver, ExtensionDriver::ExtensionDriverException);
    EXPECT_THROW(ExtensionDriver quiet(false), ExtensionDriver::ExtensionDriverException);
}

TEST_F(ExtensionDriverTest, ForcedSizeIsWrittenOnlyWhenItChanges)
{
    ExtensionDriver driver;
    // Without a video core nothing is forced.
    ASSERT_TRUE(deliver(driver, extension, 64, 36));

    ForcingEngine engine;
    driver.setVideoCore(&engine);
    struct Step
    {
        int width;
        int height;
        bool force;
        int frames;
    };
    Step const steps[] = {{64, 36, true, 5}, {128, 72, true, 3}, {128, 72, false, 3}, {128, 72, true, 2}};
    for (auto const& step : steps) {
        engine.force = step.force;
        for (int i = 0; i < step.frames; ++i)
            ASSERT_TRUE(deliver(driver, extension, step.width, step.height));
    }
    EXPECT_EQ(extension.forceWritesSoFar(), (std::vector<std::vector<std::uint8_t>>{
                                                forcedSize(0, 0, 0), forcedSize(64, 36, 1), forcedSize(128, 72, 1),
                                                forcedSize(0, 0, 0), forcedSize(128, 72, 1)}));
}

TEST_F(ExtensionDriverTest, CameraNameIsWrittenOnceAndAgainOnlyWhenItChanges)
{
    ExtensionDriver driver;
    ASSERT_TRUE(deliver(driver, extension, 64, 36));
    EXPECT_TRUE(extension.nameWritesSoFar().empty()) << "no name given yet";

    driver.setCameraName("Studio 2");
    EXPECT_TRUE(extension.waitFor([&] { return extension.nameWrites.size() == 1; }, 2s));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(deliver(driver, extension, 64, 36));
    driver.setCameraName("Studio 2");
    ASSERT_TRUE(deliver(driver, extension, 64, 36));
    driver.setCameraName("Studio 3");
    EXPECT_TRUE(extension.waitFor([&] { return extension.nameWrites.size() == 2; }, 2s));
    ASSERT_TRUE(deliver(driver, extension, 64, 36));
    EXPECT_EQ(extension.nameWritesSoFar(), (std::vector<std::string>{"Studio 2", "Studio 3"}));
}

TEST_F(ExtensionDriverTest, RefusedForcedSizeIsLoggedOnceAndFramesStillGo)
{
    {
        auto guard = extension.lock();
        extension.forceSettable = false;
    }
    ForcingEngine engine;
    bool delivered = true;
    auto const records = test_support::recordsLoggedBy([&] {
        ExtensionDriver driver;
        driver.setVideoCore(&engine);
        for (int i = 0; i < 6; ++i)
            delivered = delivered && deliver(driver, extension, i < 4 ? 64 : 32, i < 4 ? 36 : 18);
    });
    EXPECT_TRUE(delivered) << "every frame reaches the sink although its size cannot be forced";
    EXPECT_EQ(countDriverLines(records, "the forced output resolution"), 1u);
    EXPECT_EQ(countDriverLines(records, "connection has been lost"), 0u);
}

TEST_F(ExtensionDriverTest, PushAndClientListNeverWaitForAStalledExtension)
{
    {
        auto guard = extension.lock();
        extension.clients = {{4101, 1280, 720, 60.0, 0}};
        extension.holdForceWrites = true;
    }
    ExtensionDriver driver;
    ForcingEngine engine;
    driver.setVideoCore(&engine);
    // The first frame's 'fore' write stalls the extension, as a stopped program would.
    driver.push(blueFrame(64, 36));
    ASSERT_TRUE(extension.waitFor([&] { return extension.holdForceWrites; }));
    std::this_thread::sleep_for(50ms);

    Clock::duration longest{};
    for (int i = 0; i < 40; ++i) {
        auto const start = Clock::now();
        driver.push(blueFrame(i % 2 ? 64 : 128, 36));
        EXPECT_EQ(driver.clientsInfo().size(), 1u);
        longest = std::max(longest, Clock::now() - start);
        std::this_thread::sleep_for(5ms);
    }
    // A push that waited for the stalled extension would not come back before the extension is released below;
    // the bound only leaves room for a loaded machine (the thread checker's build took 7 ms there).
    EXPECT_LT(longest, 250ms) << "push and clientsInfo took "
                              << std::chrono::duration_cast<std::chrono::microseconds>(longest).count() << " us";
    EXPECT_EQ(extension.sampleCount(), 0u);

    extension.releaseForceWrites();
    ASSERT_TRUE(deliver(driver, extension, 64, 36)) << "frames flow once the extension answers again";
    EXPECT_TRUE(driver.isLinked());
}

TEST_F(ExtensionDriverTest, ClientListFollowsTheExtensionsNotifications)
{
    {
        auto guard = extension.lock();
        extension.clients = {{4101, 1280, 720, 60.0, 0}};
    }
    ExtensionDriver driver;
    auto const first = driver.clientsInfo();
    ASSERT_EQ(first.size(), 1u) << "read at the start, before anyone asks";
    EXPECT_EQ(first[0].pid, 4101);
    RecordingListener listener;
    driver.setListener(&listener);

    {
        auto guard = extension.lock();
        extension.clients = {{4101, 1280, 720, 60.0, 0}, {4102, 640, 480, 30.0, 0}};
    }
    auto const told = Clock::now();
    server->notifyPropertiesChanged(cmio::Server::deviceId, {kClients});
    ASSERT_TRUE(listener.wait("clients", 1));
    auto const latency = std::chrono::duration_cast<std::chrono::microseconds>(listener.when("clients", 1) - told);
    std::cout << "notification to listener: " << latency.count() << " us" << std::endl;
    EXPECT_LT(latency, 100ms);
    auto const second = driver.clientsInfo();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1].pid, 4102);
    EXPECT_EQ(second[1].width, 640);
    EXPECT_FALSE(listener.onCallingThread());

    // Another property, another object, or the same list again: nothing to tell.
    server->notifyPropertiesChanged(cmio::Server::deviceId, {kForce});
    server->notifyPropertiesChanged(cmio::Server::sinkStreamId, {kClients});
    server->notifyPropertiesChanged(cmio::Server::deviceId, {kClients});
    // A change after them shows they were all taken in.
    {
        auto guard = extension.lock();
        extension.clients = {};
    }
    server->notifyPropertiesChanged(cmio::Server::deviceId, {kForce, kClients});
    ASSERT_TRUE(listener.wait("clients", 2));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(listener.count("clients"), 2u);
    EXPECT_TRUE(driver.clientsInfo().empty());
    driver.setListener(nullptr);
}

TEST_F(ExtensionDriverTest, LostSinkIsStartedAgainWithinASecondOfTheExtensionsReturn)
{
    {
        auto guard = extension.lock();
        extension.clients = {{4101, 1280, 720, 60.0, 0}};
    }
    ForcingEngine engine;
    ExtensionDriver driver;
    driver.setVideoCore(&engine);
    RecordingListener listener;
    driver.setListener(&listener);
    ASSERT_TRUE(deliver(driver, extension, 64, 36));

    FakeCameraExtension restarted;
    restarted.completeAtOnce = true;
    restarted.clients = {{4202, 640, 480, 30.0, 0}};
    cmio::Server second(restarted);
    Clock::duration back{};
    bool delivered = false;
    auto const records = test_support::recordsLoggedBy([&] {
        // The extension program ends: the driver notices without a frame or a poll.
        server->stop();
        ASSERT_TRUE(listener.wait("lost", 1, 2s));
        EXPECT_FALSE(driver.isLinked());
        EXPECT_TRUE(driver.clientsInfo().empty()) << "nobody reads a camera that is gone";
        // Several retries go by unseen.
        std::this_thread::sleep_for(1100ms);

        second.start(bundleId);
        auto const started = Clock::now();
        ASSERT_TRUE(listener.wait("restored", 1, 5s));
        back = listener.when("restored", 1) - started;
        delivered = deliver(driver, restarted, 64, 36);
    });
    std::cout << "extension back to sink started: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(back).count() << " ms" << std::endl;
    EXPECT_LT(back, 1000ms);
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(driver.isLinked());
    ASSERT_FALSE(driver.clientsInfo().empty());
    EXPECT_EQ(driver.clientsInfo()[0].pid, 4202);
    EXPECT_EQ(restarted.forceWritesSoFar(), (std::vector<std::vector<std::uint8_t>>{forcedSize(64, 36, 1)}))
        << "the new extension is told the forced size although it did not change here";
    EXPECT_EQ(listener.count("lost"), 1u);
    EXPECT_EQ(countDriverLines(records, "connection has been lost"), 1u);
    EXPECT_EQ(countDriverLines(records, "connection has been started again"), 1u);
    EXPECT_EQ(countDriverLines(records, "Starting connection to extension"), 0u) << "the retries are quiet";
    driver.setListener(nullptr);
    second.stop();
}

} // namespace
