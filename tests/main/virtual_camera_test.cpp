// The virtual camera from end to end, with nothing stood in: the vezmora program composing a stored scene that shows
// the synthetic camera, the camera-extension program it activates, a private PipeWire session and a GStreamer client
// reading the desktop's camera node. The frame counter the synthetic camera draws is read back from what the client
// receives; the program's log tells when the camera captures, that is when the engine renders.

#include "core/video/driver/system_extension_installer.h"
#include "platform/capture/synthetic_camera.h"
#include "platform/cmio/client.h"
#include "platform/cmio/server.h"
#include "platform/cmio/types.h"
#include "tests/support/log_reader.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace virtual_camera_test {

QString const kCameraCreated = QStringLiteral("Camera session was created: ");
QString const kCameraDestroyed = QStringLiteral("Camera session was destroyed: ");

bool waitFor(std::function<bool()> const& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

std::optional<std::uint32_t> frameCounter(QImage const& rgb)
{
    QImage const image = rgb.convertToFormat(QImage::Format_ARGB32);
    return platform::capture::synthetic::readFrameCounter(image.constBits(), image.width(), image.height(),
                                                          std::size_t(image.bytesPerLine()));
}

// The first row of the waiting picture's light stripe (B 0x88, G 0xFF, R 0xFF), or -1.
int stripeRow(QImage const& rgb)
{
    for (int y = 0; y < rgb.height(); ++y) {
        bool stripe = true;
        for (int x = 0; x < rgb.width() && stripe; x += 7) {
            QRgb const pixel = rgb.pixel(x, y);
            stripe = qRed(pixel) >= 250 && qGreen(pixel) >= 250 && std::abs(qBlue(pixel) - 0x88) <= 6;
        }
        if (stripe)
            return y;
    }
    return -1;
}

// The largest channel value in the rows [top, bottom).
int brightest(QImage const& rgb, int top, int bottom)
{
    int value = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            QRgb const pixel = rgb.pixel(x, y);
            value = std::max({value, qRed(pixel), qGreen(pixel), qBlue(pixel)});
        }
    }
    return value;
}

// One run of the two programs on a PipeWire session of the test's own.
class VirtualCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test its own extension: its socket, node and stored forced size are not the previous test's.
        static int run = 0;
        std::string const tag = std::to_string(::getpid()) + "-" + std::to_string(++run);
        bundleId = "test.vezmora.virtual-camera-" + tag;
        nodeName = "vezmora-test-camera-" + tag;
        dataHome = QDir::homePath() + "/vezmora-data";
        stack = std::make_unique<test_support::PipeWireStack>();
        // The programs and the installer of this process find each other through the environment, which also
        // reaches an extension that this process's installer starts.
        qputenv("VZ_CAMERA_EXTENSION_ID", QByteArray::fromStdString(bundleId));
        qputenv("VZ_CAMERA_NODE_NAME", QByteArray::fromStdString(nodeName));
        qputenv("VZ_CAMERA_EXTENSION_PROGRAM", qgetenv("VZ_CAMERA_EXTENSION_BINARY"));
    }

    void TearDown() override
    {
        stopVezmora();
        // As "deactivateCamExt" does: the extension is stopped and its autostart entry removed.
        core::video::driver::SystemExtensionInstaller installer(QString::fromStdString(bundleId), nullptr);
        installer.uninstallWaitComplete();
        stack.reset();
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VEZMORA_DATA_HOME", dataHome);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VZ_SYNTHETIC_CAMERA", "1");
        env.insert("VZ_CAMERA_EXTENSION_ID", QString::fromStdString(bundleId));
        env.insert("VZ_CAMERA_NODE_NAME", QString::fromStdString(nodeName));
        env.insert("VZ_CAMERA_EXTENSION_PROGRAM", qEnvironmentVariable("VZ_CAMERA_EXTENSION_BINARY"));
        return env;
    }

    void seed(QStringList const& arguments)
    {
        QProcess seeder;
        seeder.setProcessEnvironment(environment());
        seeder.start(qEnvironmentVariable("VZ_SEEDER_BINARY"), arguments);
        ASSERT_TRUE(seeder.waitForFinished(30000)) << "the scene was not stored in time";
        ASSERT_EQ(seeder.exitCode(), 0) << seeder.readAllStandardError().constData();
    }

    void startVezmora()
    {
        vezmora = std::make_unique<QProcess>();
        vezmora->setProcessEnvironment(environment());
        vezmora->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        vezmora->start(qEnvironmentVariable("VZ_VEZMORA_BINARY"), QStringList());
        ASSERT_TRUE(vezmora->waitForStarted(10000));
    }

    void stopVezmora()
    {
        if (!vezmora || vezmora->state() == QProcess::NotRunning)
            return;
        vezmora->terminate();
        EXPECT_TRUE(vezmora->waitForFinished(20000)) << "vezmora did not end on SIGTERM";
        EXPECT_EQ(vezmora->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vezmora->exitCode(), 0);
    }

    // A reader started before the node exists waits for it for ever: wait until the extension has published it.
    bool nodePublished()
    {
        QProcess list;
        list.start(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Node")});
        if (!list.waitForFinished(10000))
            return false;
        return list.readAllStandardOutput().contains(QByteArray::fromStdString("\"" + nodeName + "\""));
    }

    // Reads the node until a few frames in a row show the camera's counter moving on in the given part of them (the
    // whole frame when empty).
    void expectLiveScene(int width, int height, QRect const& picture = QRect(), std::vector<QImage>* seen = nullptr)
    {
        ASSERT_TRUE(waitFor([&] { return nodePublished(); }, 30000)) << "the camera node did not appear";
        QElapsedTimer clock;
        clock.start();
        std::string log;
        while (clock.elapsed() < 40000) {
            test_support::GstFrames const frames = test_support::readFrames(nodeName, 8, width, height);
            log = frames.log;
            std::vector<std::uint32_t> counters;
            for (QImage const& frame : frames.frames) {
                if (auto const counter = frameCounter(picture.isEmpty() ? frame : frame.copy(picture)))
                    counters.push_back(*counter);
            }
            if (counters.size() >= 2 && counters.back() > counters.front()) {
                EXPECT_EQ(frames.width, width);
                EXPECT_EQ(frames.height, height);
                if (seen)
                    *seen = frames.frames;
                return;
            }
        }
        FAIL() << "no frames with a moving camera counter reached the client; gst-launch said:\n" << log;
    }

    std::vector<std::string> cameraLog()
    {
        std::vector<std::string> lines;
        for (test_support::LogRecord const& record : test_support::readRecords((dataHome + "/Logs").toStdString())) {
            if (record.text.rfind(kCameraCreated.toStdString(), 0) == 0)
                lines.push_back("created");
            else if (record.text.rfind(kCameraDestroyed.toStdString(), 0) == 0)
                lines.push_back("destroyed");
        }
        return lines;
    }

    std::vector<std::int32_t> listedClients()
    {
        namespace cmio = platform::cmio;
        cmio::ClientConnection connection;
        if (connection.connect(bundleId) != cmio::status::ok)
            return {};
        std::vector<std::uint8_t> value(768);
        std::uint32_t used = 0;
        cmio::PropertyAddress const clients{cmio::makeFourCC('c', 'l', 'i', 'e')};
        if (connection.getPropertyData(cmio::Server::deviceId, clients, std::uint32_t(value.size()), &used,
                                       value.data()) != cmio::status::ok ||
            used != value.size())
            return {};
        std::vector<std::int32_t> pids;
        for (std::size_t record = 0; record < 32; ++record) {
            std::uint8_t const* p = value.data() + record * 24;
            std::int32_t const pid = std::int32_t(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24);
            if (pid != 0)
                pids.push_back(pid);
        }
        return pids;
    }

    // Activates the extension as the program does (autostart entry, started now) and waits for the answer.
    void activateExtension()
    {
        QEventLoop loop;
        core::video::driver::EventLoopQuitSystemExtensionInstallerCallback callback(&loop);
        core::video::driver::SystemExtensionInstaller installer(QString::fromStdString(bundleId), &callback);
        installer.install();
        loop.exec();
    }

    bool writeForcedSize(std::uint32_t width, std::uint32_t height)
    {
        namespace cmio = platform::cmio;
        cmio::ClientConnection connection;
        if (connection.connect(bundleId) != cmio::status::ok)
            return false;
        std::uint32_t const value[3] = {width, height, 1};
        cmio::PropertyAddress const force{cmio::makeFourCC('f', 'o', 'r', 'e')};
        return connection.setPropertyData(cmio::Server::deviceId, force, sizeof value, value) == cmio::status::ok;
    }

    std::string bundleId;
    std::string nodeName;
    QString dataHome;
    std::unique_ptr<test_support::PipeWireStack> stack;
    std::unique_ptr<QProcess> vezmora;
};

TEST_F(VirtualCameraTest, TheLiveSceneReachesADesktopClientWhileItReads)
{
    seed({});
    startVezmora();

    // The output size is forced on the camera (the default), so a client finds the program's 1280x720.
    expectLiveScene(1280, 720);

    // While a client reads, the extension lists it and the program renders; once it has gone, the program stops.
    {
        test_support::GstReader reader(nodeName, 0, 1280, 720);
        int const pid = reader.pid();
        ASSERT_NE(pid, 0);
        EXPECT_TRUE(waitFor(
            [&] {
                std::vector<std::int32_t> const pids = listedClients();
                return std::find(pids.begin(), pids.end(), pid) != pids.end();
            },
            15000))
            << "the reading process is not among the camera's clients";
        EXPECT_TRUE(waitFor([&] { return !cameraLog().empty() && cameraLog().back() == "created"; }, 15000))
            << "the program does not capture while a client reads";
        reader.stop();
    }
    EXPECT_TRUE(waitFor([&] { return !cameraLog().empty() && cameraLog().back() == "destroyed"; }, 15000))
        << "the program kept capturing after the last client left";

    // A new client starts it again.
    expectLiveScene(1280, 720);

    // Without the main program the client sees the waiting picture, its stripe moving a row per frame.
    stopVezmora();
    QElapsedTimer clock;
    clock.start();
    bool moving = false;
    while (!moving && clock.elapsed() < 30000) {
        test_support::GstFrames const frames = test_support::readFrames(nodeName, 4, 1280, 720);
        std::vector<int> rows;
        for (QImage const& frame : frames.frames)
            rows.push_back(stripeRow(frame));
        moving = rows.size() >= 2 && rows.front() >= 0 && rows.back() >= 0 && rows.front() != rows.back();
    }
    EXPECT_TRUE(moving) << "no waiting picture with a moving stripe";
}

// The forced size outlives the extension: started again, it offers that one size, which a client asking for none
// gets (not the first of the standard sizes).
TEST_F(VirtualCameraTest, AForcedSizeOutlivesARestartOfTheExtension)
{
    activateExtension();
    ASSERT_TRUE(waitFor([&] { return nodePublished(); }, 30000)) << "the camera node did not appear";
    ASSERT_TRUE(writeForcedSize(1920, 1080));

    core::video::driver::SystemExtensionInstaller(QString::fromStdString(bundleId), nullptr).uninstallWaitComplete();
    ASSERT_TRUE(waitFor([&] { return !nodePublished(); }, 30000)) << "the extension did not stop";
    activateExtension();
    ASSERT_TRUE(waitFor([&] { return nodePublished(); }, 30000)) << "the camera node did not come back";

    test_support::GstFrames const frames = test_support::readFrames(nodeName, 2);
    EXPECT_EQ(frames.width, 1920) << frames.log;
    EXPECT_EQ(frames.height, 1080);
    EXPECT_EQ(frames.frames.size(), 2u);
}

TEST_F(VirtualCameraTest, AWideOutputIsLetterboxedForASmallerClient)
{
    // No forced size: the camera keeps its standard sizes, and the program's 1280x720 is fitted into the client's.
    seed({"--unforced"});
    startVezmora();

    std::vector<QImage> frames;
    expectLiveScene(640, 480, QRect(0, 60, 640, 360), &frames);
    ASSERT_FALSE(frames.empty());
    QImage const& frame = frames.back();
    // 1280x720 fitted into 640x480 is 640x360 at row 60, black above and below.
    EXPECT_LE(brightest(frame, 0, 56), 16);
    EXPECT_LE(brightest(frame, 424, 480), 16);
    EXPECT_GT(brightest(frame, 64, 416), 128);
}

} // namespace virtual_camera_test
