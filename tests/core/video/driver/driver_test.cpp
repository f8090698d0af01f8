#include "core/video/driver/driver.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/feature_video_device.h"
#include "libcore/media/pixel_format.h"
#include "platform/video_daemon/daemon_port.h"
#include "tests/core/video/driver/driver_test_frames.h"
#include "tests/support/neutral_core.h"
#include "tests/support/runtime_folder.h"
#include "tests/support/test_main.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace {

using core::video::driver::Driver;
using driver_test::makeFrame;
namespace fs = std::filesystem;

constexpr int daemonWaitMs = 20000;

std::string hex(std::uint32_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

class EngineAt : public test_support::NeutralCore
{
public:
    std::uint32_t fps() const override { return rate; }
    QSize frameSize() const override { return QSize(320, 240); }
    bool isForceDriverOutputResolution() const override { return force; }
    bool isRotateVerticalInDriver() const override { return rotate; }

    std::uint32_t rate = 30;
    bool force = true;
    bool rotate = false;
};

// A fake daemon in a process of its own, in a runtime folder of the test's own, and the lines it wrote.
class DriverTest : public ::testing::Test
{
protected:
    void SetUp() override { logPath = (folder.path() / "daemon.log").string(); }
    void TearDown() override { stopDaemon(); }

    void startDaemon(std::string const& mode)
    {
        std::string const service = core::feature::manager()->videoDevice()->coreMediaIOAgentName();
        std::string const script = std::string(std::getenv("VZ_SOURCE_DIR") ? std::getenv("VZ_SOURCE_DIR") : ".") +
                                   "/tests/core/video/driver/fake_video_daemon.py";
        daemon = std::make_unique<QProcess>();
        daemon->setProcessChannelMode(QProcess::ForwardedChannels);
        daemon->start("python3", {QString::fromStdString(script),
                                  QString::fromStdString(platform::video_daemon::servicePath(service)),
                                  QString::fromStdString(mode), QString::fromStdString(logPath)});
        ASSERT_TRUE(daemon->waitForStarted(daemonWaitMs));
        std::size_t const before = lines().size();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto const all = lines();
                return all.size() > before && all.back() == "ready";
            },
            daemonWaitMs));
    }
    void stopDaemon()
    {
        if (daemon) {
            daemon->kill();
            daemon->waitForFinished(daemonWaitMs);
            daemon.reset();
        }
    }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> all;
        std::ifstream file(logPath);
        for (std::string line; std::getline(file, line);)
            all.push_back(line);
        return all;
    }
    // The lines after "ready", once at least count of them are there.
    std::vector<std::string> messages(std::size_t count) const
    {
        std::vector<std::string> found;
        // The callers check how many arrived.
        (void)QTest::qWaitFor(
            [&] {
                found.clear();
                for (auto const& line : lines()) {
                    if (line != "ready")
                        found.push_back(line);
                }
                return found.size() >= count;
            },
            daemonWaitMs);
        return found;
    }

    std::string formatLine(std::uint32_t width, std::uint32_t height, std::uint32_t rate, int flags) const
    {
        return "format 48 0x13 9 0 " + hex(core::media::pixelFormatToMacPixelFormat(core::media::PixelFormat::ARGB32)) +
               " " + hex(rate) + " " + std::to_string(width) + " " + std::to_string(height) + " " +
               std::to_string(flags);
    }

    test_support::RuntimeFolder folder;
    std::string logPath;
    std::unique_ptr<QProcess> daemon;
};

TEST_F(DriverTest, WithoutADaemonTheConstructorThrows)
{
    try {
        Driver driver;
        FAIL() << "made a driver without a daemon";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Driver::Impl::openDaemonConnection: bootstrap_look_up() failed");
    }
}

TEST_F(DriverTest, FormatIsSentOnlyWhenItChangesAndFramesGoAsSharedMemory)
{
    startDaemon("normal");
    {
        Driver driver;
        auto frame = makeFrame(0x5a, 8, 4);
        driver.push(frame);
        driver.push(frame);
        auto const seen = messages(6);
        ASSERT_GE(seen.size(), 6u);
        std::string const pid = std::to_string(::getpid());
        EXPECT_EQ(seen[0], "connect " + pid + " 36 0x1513");
        EXPECT_EQ(seen[1], "start 7");
        // Without a video core the stream starts at 640 x 480, 30 frames a second, both flags off.
        EXPECT_EQ(seen[2], formatLine(640, 480, 0x20020, 0));
        EXPECT_EQ(seen[3], formatLine(8, 4, 0x20020, 0));
        // 44-byte complex message, one virtual-copy out-of-line descriptor of the frame's 128 bytes, whose first
        // byte (blue of the fill) the daemon reads through the descriptor it received.
        std::string const frameLine = "frame 44 0x80000013 9 1 1 0101 128 1 " + std::to_string(0x40);
        EXPECT_EQ(seen[4], frameLine);
        EXPECT_EQ(seen[5], frameLine);

        auto const pids = driver.clients();
        EXPECT_EQ(pids, (std::vector<int>{111, 222}));
        auto const info = driver.clientsInfo();
        ASSERT_EQ(info.size(), 2u);
        EXPECT_EQ(info[0].index, 0);
        EXPECT_EQ(info[0].pid, 111);
        EXPECT_EQ(info[0].width, 1280);
        EXPECT_EQ(info[0].height, 720);
        EXPECT_FLOAT_EQ(info[0].fps, 60.0f);
        EXPECT_EQ(info[0].reserved, 5);
        EXPECT_EQ(info[1].index, 1);
        EXPECT_EQ(info[1].pid, 222);
    }
    auto const seen = messages(8);
    ASSERT_GE(seen.size(), 8u);
    EXPECT_EQ(seen[6], "stop 7 9");
    EXPECT_EQ(seen[7], "disconnect 7");
}

TEST_F(DriverTest, FrameRatesBecomeTheirCodesAndTheEngineFlagsAreSent)
{
    startDaemon("normal");
    EngineAt engine;
    Driver driver;
    driver.setVideoCore(&engine);
    // Connect, stream and its first format come first.
    ASSERT_GE(messages(3).size(), 3u);
    struct Case
    {
        std::uint32_t fps;
        std::uint32_t code;
    };
    Case const cases[] = {{5, 0x20001},  {10, 0x20002}, {15, 0x20004}, {20, 0x20008}, {24, 0x20020},
                          {25, 0x20010}, {30, 0x20020}, {50, 0x20020}, {60, 0x20040}};
    for (auto const& item : cases) {
        engine.rate = item.fps;
        engine.rotate = !engine.rotate;
        std::size_t const before = messages(0).size();
        driver.push(makeFrame(1, 8, 4));
        auto const seen = messages(before + 2);
        ASSERT_GE(seen.size(), before + 2);
        EXPECT_EQ(seen[before], formatLine(8, 4, item.code, 10 + (engine.rotate ? 1 : 0))) << item.fps;
    }
}

TEST_F(DriverTest, ConnectRefusedFiveTimesFailsAndFourTimesSucceeds)
{
    startDaemon("refuse:5");
    try {
        Driver driver;
        FAIL() << "connected through five refusals";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Driver::Impl::openDaemonConnection: couldn't send Connect message");
    }
    EXPECT_EQ(messages(5).size(), 5u);
    stopDaemon();
    fs::remove(logPath);

    startDaemon("refuse:4");
    Driver driver;
    auto const seen = messages(6);
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen[4].rfind("connect ", 0), 0u);
    EXPECT_EQ(seen[5], "start 7");
}

TEST_F(DriverTest, ADaemonThatGoesIsReconnectedOnTheNextFrame)
{
    startDaemon("normal");
    Driver driver;
    driver.push(makeFrame(1, 8, 4));
    ASSERT_GE(messages(5).size(), 5u);
    stopDaemon();
    fs::remove(logPath);
    startDaemon("normal");
    // The send finds the old daemon gone: reconnect, a new stream told the format, and the frame once more.
    driver.push(makeFrame(2, 8, 4));
    auto const seen = messages(4);
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0].rfind("connect ", 0), 0u);
    EXPECT_EQ(seen[1], "start 7");
    EXPECT_EQ(seen[2], formatLine(640, 480, 0x20020, 0));
}

TEST_F(DriverTest, ALateAnswerIsNotTakenForTheNextRequestsAnswer)
{
    startDaemon("late");
    Driver driver;
    // The first answer comes after the driver stopped waiting for it: an empty list.
    EXPECT_TRUE(driver.clients().empty());
    // The next request gets its own answer, not the late one.
    auto const info = driver.clientsInfo();
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[1].pid, 222);
    EXPECT_EQ(driver.clients(), (std::vector<int>{111, 222}));
}

TEST_F(DriverTest, ADaemonThatStopsReadingCostsAtMostTheSendBoundPerMessage)
{
    startDaemon("stall");
    Driver driver;
    ASSERT_GE(messages(3).size(), 3u);
    // Fill what the socket holds; from then on each send waits its bound and gives up.
    using Clock = std::chrono::steady_clock;
    auto longest = Clock::duration::zero();
    auto const start = Clock::now();
    int width = 8;
    for (int i = 0; i < 3000 && Clock::now() - start < std::chrono::seconds(30); ++i) {
        // Every frame of a new size sends the format message first.
        auto const before = Clock::now();
        driver.push(makeFrame(i, width, 4));
        auto const took = Clock::now() - before;
        longest = std::max(longest, took);
        if (took >= std::chrono::milliseconds(150))
            break;
        width = width == 8 ? 16 : 8;
    }
    EXPECT_GE(longest, std::chrono::milliseconds(150)) << "the socket never filled";
    // Format and frame, 100 ms each, with room for a loaded machine.
    EXPECT_LT(longest, std::chrono::milliseconds(1500));
}

TEST(VideoDaemonPort, AServiceNameLongerThan127IsCut)
{
    test_support::RuntimeFolder folder;
    std::string const name(200, 'n');
    std::string const path = platform::video_daemon::servicePath(name);
    EXPECT_EQ(path, (folder.runPath() / std::string(127, 'n') / "service.sock").string());
}

} // namespace
