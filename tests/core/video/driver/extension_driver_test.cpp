#include "core/video/driver/extension_driver.h"

#include "platform/cmio/server.h"
#include "tests/core/video/driver/driver_test_frames.h"
#include "tests/support/neutral_core.h"
#include "tests/support/runtime_folder.h"
#include "tests/support/test_main.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

VZ_USE_TEST_MAIN(core_application);

namespace {

using core::video::driver::ExtensionDriver;

TEST(ExtensionDriver, WithoutARunningExtensionTheConstructorThrows)
{
    test_support::RuntimeFolder runtime;
    ::setenv("VZ_CAMERA_EXTENSION_ID", ("com.vezmora.none" + std::to_string(::getpid())).c_str(), 1);
    EXPECT_THROW(ExtensionDriver driver, ExtensionDriver::ExtensionDriverException);
    EXPECT_THROW(ExtensionDriver quiet(false), ExtensionDriver::ExtensionDriverException);
    ::unsetenv("VZ_CAMERA_EXTENSION_ID");
}

// The extension's side as the test plays it: one device of the configured name, its 'clie' and 'fore', and the
// frames of its sink written down.
class TestExtension : public platform::cmio::IServerHandler
{
public:
    bool connectClient(std::int32_t) override { return true; }
    void disconnectClient(std::int32_t) override {}
    std::string deviceName() override { return "Vezmora Virtual Webcam Extension"; }
    std::string deviceUniqueId() override { return "test-device"; }
    std::vector<std::string> availableProperties() override { return {"4cc_clie_glob_0000", "4cc_fore_glob_0000"}; }
    bool propertyData(std::string const& name, std::vector<std::uint8_t>& value) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (name == "4cc_fore_glob_0000") {
            value = fore;
            return true;
        }
        value.assign(768, 0);
        std::uint32_t const record[] = {4321, 640, 480};
        double const fps = 60.0;
        std::memcpy(value.data(), record, sizeof record);
        std::memcpy(value.data() + 12, &fps, sizeof fps);
        return true;
    }
    bool isPropertySettable(std::string const&) override { return true; }
    int setPropertyData(std::string const& name, std::vector<std::uint8_t> const& value) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (name == "4cc_fore_glob_0000")
            fore = value;
        return 0;
    }
    bool startSink(platform::cmio::Client const&) override { return true; }
    void stopSink(platform::cmio::Client const&) override {}
    void sinkSampleReceived(std::shared_ptr<platform::cmio::SinkSample> const& sample) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        frames.push_back({sample->width(), sample->height()});
        sample->complete();
    }

    std::vector<std::uint32_t> forced()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::uint32_t> values(fore.size() / 4);
        std::memcpy(values.data(), fore.data(), values.size() * 4);
        return values;
    }
    std::size_t frameCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames.size();
    }

    std::mutex mutex;
    std::vector<std::uint8_t> fore = std::vector<std::uint8_t>(12, 0);
    std::vector<std::pair<int, int>> frames;
};

class ForcingEngine : public test_support::NeutralCore
{
public:
    bool isForceDriverOutputResolution() const override { return true; }
};

TEST(ExtensionDriverWithExtension, WritesTheForcedSizeAndEveryFrameAndFollowsARestartedExtension)
{
    test_support::RuntimeFolder runtime;
    std::string const bundleId = "com.vezmora.driver" + std::to_string(::getpid());
    ::setenv("VZ_CAMERA_EXTENSION_ID", bundleId.c_str(), 1);

    TestExtension extension;
    auto server = std::make_unique<platform::cmio::Server>(extension);
    server->start(bundleId);
    {
        ExtensionDriver driver;
        EXPECT_TRUE(driver.clients().empty());
        auto const info = driver.clientsInfo();
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info[0].pid, 4321);
        EXPECT_EQ(info[0].width, 640);

        // Without a video core nothing is forced, and the frame still goes.
        extension.fore = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        driver.push(driver_test::makeFrame(1, 64, 36));
        EXPECT_EQ(extension.forced(), (std::vector<std::uint32_t>{0, 0, 0}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return extension.frameCount() >= 1; }, 20000));

        ForcingEngine engine;
        driver.setVideoCore(&engine);
        driver.push(driver_test::makeFrame(2, 64, 36));
        EXPECT_EQ(extension.forced(), (std::vector<std::uint32_t>{64, 36, 1}));

        // The extension program ends and starts again: the next write fails, the poll connects anew, and the
        // frames after it reach the new one.
        server.reset();
        TestExtension restarted;
        platform::cmio::Server second(restarted);
        second.start(bundleId);
        driver.push(driver_test::makeFrame(3, 64, 36));
        EXPECT_EQ(driver.clientsInfo().size(), 1u);
        driver.push(driver_test::makeFrame(4, 64, 36));
        EXPECT_EQ(restarted.forced(), (std::vector<std::uint32_t>{64, 36, 1}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return restarted.frameCount() >= 1; }, 20000));
    }
    ::unsetenv("VZ_CAMERA_EXTENSION_ID");
}

// An extension that stops answering without closing its socket: its first write of the forced size hangs past the
// link's time-out.
class HangingExtension : public TestExtension
{
public:
    int setPropertyData(std::string const& name, std::vector<std::uint8_t> const& value) override
    {
        std::unique_lock<std::mutex> lock(hangMutex);
        ++writes;
        if (hanging)
            released.wait_for(lock, std::chrono::seconds(5), [&] { return !hanging; });
        lock.unlock();
        return TestExtension::setPropertyData(name, value);
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(hangMutex);
        hanging = false;
        released.notify_all();
    }
    int writeCount()
    {
        std::lock_guard<std::mutex> lock(hangMutex);
        return writes;
    }

    std::mutex hangMutex;
    std::condition_variable released;
    bool hanging = true;
    int writes = 0;
};

TEST(ExtensionDriverWithExtension, AfterAFailedWriteFramesWaitForThePollInsteadOfWritingAgain)
{
    test_support::RuntimeFolder runtime;
    std::string const bundleId = "com.vezmora.hang" + std::to_string(::getpid());
    ::setenv("VZ_CAMERA_EXTENSION_ID", bundleId.c_str(), 1);

    HangingExtension extension;
    platform::cmio::Server server(extension);
    server.start(bundleId);
    {
        ExtensionDriver driver;
        ForcingEngine engine;
        driver.setVideoCore(&engine);

        driver.push(driver_test::makeFrame(1, 64, 36));
        EXPECT_EQ(extension.writeCount(), 1);
        auto const start = std::chrono::steady_clock::now();
        driver.push(driver_test::makeFrame(2, 64, 36));
        driver.push(driver_test::makeFrame(3, 64, 36));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_EQ(extension.writeCount(), 1);
        EXPECT_EQ(extension.frameCount(), 0u);

        // The extension answers again: the poll connects anew and frames flow.
        extension.release();
        EXPECT_EQ(driver.clientsInfo().size(), 1u);
        int const writesAfterPoll = extension.writeCount();
        driver.push(driver_test::makeFrame(4, 64, 36));
        EXPECT_EQ(extension.writeCount(), writesAfterPoll + 1);
        EXPECT_EQ(extension.forced(), (std::vector<std::uint32_t>{64, 36, 1}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return extension.frameCount() >= 1; }, 20000));
    }
    ::unsetenv("VZ_CAMERA_EXTENSION_ID");
}

} // namespace
