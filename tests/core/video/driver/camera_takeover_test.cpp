// The main program always gets the virtual camera: the real camera-extension program on a private PipeWire session,
// another program of the user (a Python peer that speaks the camera link) feeding it first, then the main program's
// own side of the link, the extension driver, in this process, which the extension is told is the main program.

#include "core/video/driver/extension_driver.h"
#include "core/video/driver/i_driver.h"
#include "libcore/media/image_sample.h"
#include "platform/cmio/runtime_folder.h"
#include "tests/support/background_process.h"
#include "tests/support/child_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/pw_dump.h"
#include "tests/support/raw_video_reader.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace takeover_test {

using core::video::driver::ExtensionDriver;
using core::video::driver::IDriver;
using core::video::driver::IDriverListener;
using core::video::driver::OtherCameraProducer;
using test_support::BackgroundProcess;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int generousMs = 20000;

template <typename Condition> bool waitUntil(Condition const& condition, int timeoutMs = generousMs)
{
    auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::string executableOf(pid_t pid)
{
    char path[4096];
    ssize_t const length = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, std::size_t(length)) : std::string();
}

bool contains(std::string const& text, std::string const& part)
{
    return text.find(part) != std::string::npos;
}

bool isRed(QImage const& frame)
{
    return frame.pixel(frame.width() / 2, frame.height() / 2) == qRgb(0xFF, 0, 0);
}

bool isBlue(QImage const& frame)
{
    return frame.pixel(frame.width() / 2, frame.height() / 2) == qRgb(0, 0, 0xFF);
}

// The camera-extension program on the test's bundle and node, serving this test program as its main program.
class Extension
{
public:
    Extension(std::string const& bundleId, std::string const& node, std::string const& logFolder)
    {
        m_process.start({qEnvironmentVariable("VZ_CAMERA_EXTENSION_BINARY").toStdString()},
                        logFolder + "/extension.log", SIGKILL,
                        {{"VZ_CAMERA_EXTENSION_ID", bundleId},
                         {"VZ_CAMERA_NODE_NAME", node},
                         {"VZ_CAMERA_MAIN_PROGRAM", test_support::testProgramPath().toStdString()}});
        std::string const published = "Camera node " + node + " published";
        struct stat info = {};
        socket = platform::cmio::socketPath(bundleId);
        EXPECT_TRUE(waitUntil([&] { return contains(log(), published) && ::stat(socket.c_str(), &info) == 0; }))
            << log();
    }
    std::string log() const { return m_process.log(); }
    std::string socket;

private:
    BackgroundProcess m_process;
};

// Another program of the user feeding the camera with one colour (other_camera_producer.py).
class OtherProducer
{
public:
    OtherProducer(std::string const& socket, std::string const& logPath, int b, int g, int r)
    {
        m_process.start({"python3", qEnvironmentVariable("VZ_OTHER_PRODUCER_SCRIPT").toStdString(), socket, "320",
                         "180", std::to_string(b), std::to_string(g), std::to_string(r)},
                        logPath);
    }
    pid_t pid() const { return m_process.pid(); }
    std::string log() const { return m_process.log(); }
    bool says(std::string const& line, int timeoutMs = generousMs) const
    {
        return waitUntil([&] { return contains(log(), line + "\n"); }, timeoutMs);
    }

private:
    BackgroundProcess m_process;
};

// Pushes the main program's blue frames into the driver until it goes, as the engine does at 50 frames a second.
class Pusher
{
public:
    explicit Pusher(ExtensionDriver& driver)
        : m_thread([this, &driver] {
              QImage image(1280, 720, QImage::Format_ARGB32);
              image.fill(Qt::blue);
              auto const frame = std::make_shared<core::media::ImageSample>(image);
              while (!m_stop) {
                  driver.push(frame);
                  std::this_thread::sleep_for(20ms);
              }
          })
    {}
    ~Pusher()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The driver's word on other programs, as the virtual device would take it.
class ContestListener : public IDriverListener
{
public:
    void driverClientsChanged(IDriver*) override {}
    void driverLinkLost(IDriver*) override {}
    void driverLinkRestored(IDriver*) override {}
    void driverCameraContested(IDriver*, OtherCameraProducer const& producer) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(producer);
        m_changed.notify_all();
    }

    bool waitForCount(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(generousMs),
                                  [&] { return m_events.size() >= count; });
    }
    std::vector<OtherCameraProducer> events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<OtherCameraProducer> m_events;
};

std::string driverText(std::vector<test_support::LogRecord> const& records)
{
    std::string text;
    for (auto const& record : records)
        if (record.module == "virtual-camera")
            text += record.text + "\n";
    return text;
}

TEST(CameraTakeover, TheMainProgramGetsTheCameraFromAnotherProgramAndKeepsIt)
{
    test_support::PipeWireStack stack;
    test_support::TempFolder logs;
    std::string const bundleId = "com.vezmora.test.takeover." + std::to_string(::getpid());
    std::string const node = "vz-test-takeover-" + std::to_string(::getpid());
    test_support::EnvironmentChange const bundle("VZ_CAMERA_EXTENSION_ID", bundleId);
    Extension extension(bundleId, node, logs.str());

    // While the main program is away, another program of the user feeds the camera, and readers see it.
    OtherProducer holder(extension.socket, logs.str() + "/holder.log", 0, 0, 0xFF);
    ASSERT_TRUE(holder.says("start 0")) << holder.log() << extension.log();
    ASSERT_TRUE(holder.says("fed 10")) << holder.log();
    std::string const holderProgram = executableOf(holder.pid());
    ASSERT_FALSE(holderProgram.empty());
    {
        test_support::RawVideoReader reader(node, 640, 480, isRed);
        ASSERT_TRUE(reader.waitForWanted(generousMs)) << reader.error() << extension.log();
    }

    ContestListener listener;
    std::string const mainLog = driverText(test_support::recordsLoggedBy([&] {
        // The main program comes: its first start gets the sink at once, and readers get its picture.
        test_support::RawVideoReader reader(node, 640, 480, isBlue);
        auto const comes = Clock::now();
        std::unique_ptr<ExtensionDriver> driver;
        try {
            driver = std::make_unique<ExtensionDriver>();
        } catch (ExtensionDriver::ExtensionDriverException const&) {
        }
        ASSERT_TRUE(driver) << "the main program was refused the camera: " << extension.log();
        driver->setListener(&listener);
        Pusher const pusher(*driver);
        ASSERT_TRUE(reader.waitForWanted(generousMs)) << reader.error() << extension.log();
        EXPECT_LT(Clock::now() - comes, 3s) << "readers have the main program's picture within moments";

        // The other program was cut off, and told so; its frames are refused from then on.
        EXPECT_TRUE(holder.says("cut off")) << holder.log();
        EXPECT_TRUE(holder.says("refused 12")) << holder.log();
        ASSERT_TRUE(listener.waitForCount(1));
        OtherCameraProducer const cut = listener.events()[0];
        EXPECT_EQ(cut.pid, holder.pid());
        EXPECT_EQ(cut.executable, holderProgram);
        EXPECT_TRUE(cut.cutOff);

        // Another program that asks while the main program has the camera is refused, and readers keep the main
        // program's picture.
        OtherProducer intruder(extension.socket, logs.str() + "/intruder.log", 0, 0xFF, 0);
        EXPECT_TRUE(intruder.says("start 5")) << intruder.log();
        ASSERT_TRUE(listener.waitForCount(2));
        OtherCameraProducer const refused = listener.events()[1];
        EXPECT_EQ(refused.pid, intruder.pid());
        EXPECT_FALSE(refused.cutOff);
        test_support::RawVideoReader later(node, 640, 480);
        ASSERT_TRUE(later.waitForFrames(10, generousMs)) << later.error();
        EXPECT_TRUE(isBlue(later.lastFrame()));
        EXPECT_TRUE(driver->isLinked());
        EXPECT_EQ(listener.events().size(), 2u) << "one word per event";
        driver->setListener(nullptr);
    }));

    std::string const pid = std::to_string(holder.pid());
    EXPECT_TRUE(
        contains(mainLog, "was fed by another program, " + holderProgram + " (pid " + pid + "): it has been cut off"))
        << mainLog;
    EXPECT_TRUE(contains(mainLog, "and was refused")) << mainLog;
    EXPECT_FALSE(contains(mainLog, "Error starting sink stream")) << mainLog;
    std::string const said = extension.log();
    EXPECT_TRUE(contains(said, "Camera link: " + pid + " (" + holderProgram +
                                   ") fed the camera; it is cut off for "
                                   "the main program (" +
                                   std::to_string(::getpid()) + ")"))
        << said;
    EXPECT_TRUE(contains(said, "may not feed the camera: the main program (" + std::to_string(::getpid()) + ")"))
        << said;
}

// The name the user gives the camera reaches the desktop: the driver tells the extension, which describes its node by
// it within two seconds, and by the same name again after it restarts.
TEST(CameraName, TheDriversNameDescribesTheCameraNode)
{
    test_support::PipeWireStack stack;
    test_support::TempFolder logs;
    std::string const bundleId = "com.vezmora.test.camera-name." + std::to_string(::getpid());
    std::string const node = "vz-test-camera-name-" + std::to_string(::getpid());
    test_support::EnvironmentChange const bundle("VZ_CAMERA_EXTENSION_ID", bundleId);
    auto const description = [&] {
        return test_support::listedNodeProperties(node).value("node.description").toString().toStdString();
    };
    {
        Extension extension(bundleId, node, logs.str());
        EXPECT_EQ(description(), "Vezmora Virtual Webcam");
        ExtensionDriver driver;
        Pusher const pusher(driver);
        driver.setCameraName("Studio 2");
        auto const told = Clock::now();
        EXPECT_TRUE(waitUntil([&] { return description() == "Studio 2"; }, 2000)) << description() << extension.log();
        EXPECT_LT(Clock::now() - told, 2s);
        EXPECT_EQ(test_support::listedNodeProperties(node).value("node.name").toString().toStdString(), node);
    }
    Extension again(bundleId, node, logs.str());
    EXPECT_EQ(description(), "Studio 2") << again.log();
}

} // namespace takeover_test
