#pragma once

// One run of the two programs of the virtual camera, the vezmora program and the camera-extension program it
// activates, on a PipeWire session of the test suite's own, with a scene stored by the seeder. Each test its own
// extension and its own program: its socket, node and stored forced size are never the previous test's. The session
// (dbus-daemon, pipewire, wireplumber) is made by the suite's first test and serves the others; a test that failed
// takes it down with it, so that the next one starts on a fresh session.

#include "core/video/driver/system_extension_installer.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/main/x_windows.h"
#include "tests/support/eventually.h"
#include "tests/support/pipewire_stack.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace programs_on_pipewire {

// The conditions ask the programs and the sound server: a socket, a tool run or a frame each time.
inline bool waitFor(std::function<bool()> const& condition, int timeoutMs)
{
    return test_support::eventually(condition, timeoutMs, test_support::kAskProcessEveryMs);
}

// The frame counter the synthetic camera draws, read back from a frame that shows its picture.
inline std::optional<std::uint32_t> frameCounter(QImage const& frame)
{
    QImage const image = frame.convertToFormat(QImage::Format_ARGB32);
    return platform::capture::synthetic::readFrameCounter(image.constBits(), image.width(), image.height(),
                                                          std::size_t(image.bytesPerLine()));
}

class ProgramsOnPipeWire : public ::testing::Test
{
protected:
    // `kind` goes into the extension's identifier and node name; `offscreen` false lets the program open the test
    // runner's X server (and its OpenGL) instead of the offscreen platform; its window is then closed once shown.
    ProgramsOnPipeWire(std::string kind, bool offscreen) : m_kind(std::move(kind)), m_offscreen(offscreen) {}

    void SetUp() override
    {
        static int run = 0;
        std::string const tag = std::to_string(::getpid()) + "-" + std::to_string(++run);
        bundleId = "test.vezmora." + m_kind + "-" + tag;
        nodeName = "vezmora-test-" + m_kind + "-" + tag;
        dataHome = QDir::homePath() + "/vezmora-data";
        if (!sharedStack)
            sharedStack = std::make_unique<test_support::PipeWireStack>();
        stack = sharedStack.get();
        // The programs and the installer of this process find each other through the environment, which also
        // reaches an extension that this process's installer starts.
        qputenv("VZ_CAMERA_EXTENSION_ID", QByteArray::fromStdString(bundleId));
        qputenv("VZ_CAMERA_NODE_NAME", QByteArray::fromStdString(nodeName));
        qputenv("VZ_CAMERA_EXTENSION_PROGRAM", qgetenv("VZ_CAMERA_EXTENSION_BINARY"));
    }

    void TearDown() override
    {
        stopVezmora();
        // As "vezmora --deactivateCamExt" does: the extension is stopped and its autostart entry removed.
        core::video::driver::SystemExtensionInstaller installer(QString::fromStdString(bundleId), nullptr);
        installer.uninstallWaitComplete();
        stack = nullptr;
        if (HasFailure())
            sharedStack.reset();
    }

    static void TearDownTestSuite() { sharedStack.reset(); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (m_offscreen)
            env.insert("QT_QPA_PLATFORM", "offscreen");
        else
            env.remove("QT_QPA_PLATFORM");
        env.insert("VEZMORA_DATA_HOME", dataHome);
        env.insert("VZ_SYNTHETIC_CAMERA", "1");
        env.insert("VZ_CAMERA_EXTENSION_ID", QString::fromStdString(bundleId));
        env.insert("VZ_CAMERA_NODE_NAME", QString::fromStdString(nodeName));
        env.insert("VZ_CAMERA_EXTENSION_PROGRAM", qEnvironmentVariable("VZ_CAMERA_EXTENSION_BINARY"));
        return env;
    }

    // Stores the seeder's scene (the synthetic camera in the live box) where the program's start finds it.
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
        if (!m_offscreen)
            closeMainWindow();
    }

    // The program shows its window at start, which keeps the engine rendering. The camera is about the engine
    // without a window: the window is closed as the user closes it, which hides it.
    void closeMainWindow()
    {
        x_windows::Connection x;
        ASSERT_TRUE(x.ok()) << "no X display for the program";
        xcb_window_t window = 0;
        ASSERT_TRUE(x_windows::waitUntil([&] { return (window = x.shownWindowOf(vezmora->processId())) != 0; }, 30000))
            << "the program showed no window";
        x.close(window);
        ASSERT_TRUE(x_windows::waitUntil([&] { return !x.isViewable(window); }, 10000)) << "the window stayed";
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

    std::string bundleId;
    std::string nodeName;
    QString dataHome;
    test_support::PipeWireStack* stack = nullptr;
    std::unique_ptr<QProcess> vezmora;

private:
    // The suite's session; made on the test's own thread, which is the one the daemons end with.
    static inline std::unique_ptr<test_support::PipeWireStack> sharedStack;
    std::string m_kind;
    bool m_offscreen;
};

} // namespace programs_on_pipewire
