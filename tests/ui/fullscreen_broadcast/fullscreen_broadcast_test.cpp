// The full-screen output window as a user meets it: opened beside the program, moved to the second screen and
// double-clicked, it covers that screen with the picture of the program's virtual camera, read back from the camera
// node as any camera application reads it. The node is the camera extension's own class, published by the test
// under the name the program looks for, and fed frames that carry their number in their colour.

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "core/facade/settings.h"
#include "core/virtual_device/virtual_device.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "platform/pipewire/video_source_node.h"
#include "tests/support/background_process.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/pw_dump.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/themed_widgets.h"
#include "ui/fullscreen_broadcast_dialog.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace fullscreen_broadcast_test {

using ui::FullscreenBroadcastDialog;

// The node.name of the program's own reader, as the daemon lists it.
char const* const kReaderName = "vezmora-full-screen-output";

// A camera node like the extension's, fed 30 frames a second; frame n is filled with the colour (n mod 256,
// n / 256 mod 256, 0x80), at whatever size its reader negotiated.
class NumberedCamera
{
public:
    explicit NumberedCamera(std::string const& name)
    {
        platform::pipewire::NodeOptions options;
        options.nodeName = name;
        // A description like a webcam's: the program must not look the camera up by it.
        options.description = "Integrated Webcam";
        options.sizes = {{1280, 720}, {640, 360}};
        options.framesPerSecond = 30;
        m_node = std::make_unique<platform::pipewire::VideoSourceNode>(
            options, platform::pipewire::VideoSourceNode::Callbacks{});
        m_thread = std::thread([this] { run(); });
    }

    ~NumberedCamera()
    {
        m_stop = true;
        m_thread.join();
    }

    // The number of the newest frame sent; -1 before the first.
    int latest() const { return m_latest; }

    static int numberOf(QRgb pixel)
    {
        if (std::abs(qBlue(pixel) - 0x80) > 2)
            return -1;
        return qRed(pixel) + 256 * qGreen(pixel);
    }

private:
    void run()
    {
        std::vector<std::uint8_t> frame;
        int number = 0;
        auto next = std::chrono::steady_clock::now();
        while (!m_stop) {
            platform::pipewire::FrameSize const size = m_node->negotiatedSize();
            if (size.width > 0 && size.height > 0) {
                frame.resize(std::size_t(size.width) * std::size_t(size.height) * 4);
                for (std::size_t at = 0; at < frame.size(); at += 4) {
                    frame[at] = 0x80;
                    frame[at + 1] = std::uint8_t((number >> 8) & 0xff);
                    frame[at + 2] = std::uint8_t(number & 0xff);
                    frame[at + 3] = 0xff;
                }
                auto const pts = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
                if (m_node->pushFrame(frame.data(), size.width, size.height, std::size_t(size.width) * 4, pts)) {
                    m_latest = number;
                    number = (number + 1) % 65536;
                }
            }
            next += std::chrono::milliseconds(33);
            std::this_thread::sleep_until(next);
        }
    }

    std::unique_ptr<platform::pipewire::VideoSourceNode> m_node;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_latest{-1};
    std::thread m_thread;
};

// The display name of one X screen of the test's display (":7.1").
QString screenDisplay(int screen)
{
    QString display = qEnvironmentVariable("DISPLAY");
    int const dot = display.lastIndexOf(QLatin1Char('.'));
    if (dot > display.lastIndexOf(QLatin1Char(':')))
        display.truncate(dot);
    return display + QStringLiteral(".%1").arg(screen);
}

// A window manager on one X screen, as a desktop has: full screen is a request to it. Ready once it names its
// supporting window on that screen's root.
class WindowManagerOn
{
public:
    explicit WindowManagerOn(int screen) : m_display(screenDisplay(screen))
    {
        m_process.start({"openbox", "--sm-disable"}, m_logs.str() + "/openbox.log", SIGKILL,
                        {{"DISPLAY", m_display.toStdString()}});
    }

    bool managing() const
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-display"), m_display, QStringLiteral("-root"),
                                              QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return xprop.waitForFinished(10000) && xprop.readAllStandardOutput().contains("window id #");
    }

    std::string log() const { return m_process.log(); }

private:
    QString const m_display;
    test_support::TempFolder m_logs;
    test_support::BackgroundProcess m_process;
};

class FullscreenBroadcast : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        static int run = 0;
        nodeName = "vz-test-full-screen-" + std::to_string(::getpid()) + "-" + std::to_string(++run);
        qputenv("VZ_CAMERA_NODE_NAME", QByteArray::fromStdString(nodeName));
        stack = std::make_unique<test_support::PipeWireStack>();
        root = std::make_unique<test_support::FacadedRoot>();
        dialog = std::make_unique<FullscreenBroadcastDialog>(&root->facades.outputs());
    }

    void TearDown() override
    {
        dialog.reset();
        camera.reset();
        root.reset();
        stack.reset();
        qunsetenv("VZ_CAMERA_NODE_NAME");
        ThemedWidgets::TearDown();
    }

    bool fullScreenFlag() const { return root->root->virtualDevice()->isFullScreenBroadcast(); }

    // The frame numbers at the centre and the four corners of a picture; -1 where another colour is.
    static std::vector<int> numbersIn(QImage const& picture)
    {
        QRect const area = picture.rect();
        std::vector<int> numbers;
        for (QPoint const at : {area.center(), area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()})
            numbers.push_back(NumberedCamera::numberOf(picture.pixel(at)));
        return numbers;
    }

    static bool readerListed() { return !test_support::listedNodeProperties(kReaderName).isEmpty(); }

    std::string nodeName;
    std::unique_ptr<test_support::PipeWireStack> stack;
    std::unique_ptr<test_support::FacadedRoot> root;
    std::unique_ptr<NumberedCamera> camera;
    std::unique_ptr<FullscreenBroadcastDialog> dialog;
};

TEST_F(FullscreenBroadcast, OnTheSecondScreenDoubleClickedItCoversItWithTheCamerasPicture)
{
    QList<QScreen*> const screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "Qt lists the display's two X screens";
    WindowManagerOn windowManager(1);
    ASSERT_TRUE(waitFor([&] { return windowManager.managing(); }, 20000)) << windowManager.log();
    camera = std::make_unique<NumberedCamera>(nodeName);

    EXPECT_FALSE(fullScreenFlag());
    FullscreenBroadcastDialog::openDialog(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_EQ(dialog->size(), QSize(640, 480));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Full Screen Broadcast"));
    EXPECT_TRUE(fullScreenFlag()) << "while shown the virtual camera takes every frame";
    EXPECT_TRUE(dialog->isReading());
    ASSERT_TRUE(waitFor([&] { return !dialog->currentFrame().isNull(); }, 20000)) << "the camera's frames arrive";
    EXPECT_EQ(dialog->currentFrame().size(), QSize(1280, 720)) << "at the engine's frame size";
    test_support::keepWidgetPicture(*dialog, QStringLiteral("fullscreen_broadcast_window"));

    // Each X screen has windows of its own: Qt makes the window anew on the other screen, hidden, and the program
    // opens it there.
    dialog->windowHandle()->setScreen(screens.at(1));
    FullscreenBroadcastDialog::openDialog(dialog.get());
    ASSERT_TRUE(waitFor([&] { return dialog->screen() == screens.at(1) && dialog->windowHandle()->isExposed(); }));
    EXPECT_TRUE(dialog->isReading());
    QTest::mouseDClick(dialog.get(), Qt::LeftButton, Qt::NoModifier, dialog->rect().center());
    ASSERT_TRUE(waitFor([&] {
        return dialog->isFullScreen() && dialog->geometry() == screens.at(1)->geometry() &&
               dialog->windowHandle()->isExposed();
    })) << "full screen on the screen it is on: full screen "
        << dialog->isFullScreen() << ", " << dialog->geometry().width() << "x" << dialog->geometry().height() << "+"
        << dialog->geometry().x() << "+" << dialog->geometry().y() << ", exposed "
        << dialog->windowHandle()->isExposed();

    // What the screen shows: the camera's picture edge to edge, at most two frames behind the newest one sent.
    int bestLag = 1 << 20;
    QImage grab;
    ASSERT_TRUE(waitFor(
        [&] {
            int const newest = camera->latest();
            grab = screens.at(1)->grabWindow(0).toImage();
            std::vector<int> const numbers = numbersIn(grab);
            bool const covered =
                std::all_of(numbers.begin(), numbers.end(), [&](int n) { return n >= 0 && n == numbers.front(); });
            if (covered)
                bestLag = std::min(bestLag, (newest - numbers.front() + 65536) % 65536);
            return covered && bestLag <= 2;
        },
        15000))
        << "the closest grab was " << bestLag << " frames behind";
    EXPECT_EQ(grab.size(), QSize(1280, 720));
    test_support::keepPicture(grab, QStringLiteral("fullscreen_broadcast_second_screen"));

    // A second double click: a normal window of its former size again.
    QTest::mouseDClick(dialog.get(), Qt::LeftButton, Qt::NoModifier, dialog->rect().center());
    ASSERT_TRUE(waitFor([&] { return !dialog->isFullScreen() && dialog->size() == QSize(640, 480); }));

    // Minimised, it reads nothing; restored, it reads again.
    dialog->showMinimized();
    EXPECT_TRUE(waitFor([&] { return !dialog->isReading() && !fullScreenFlag(); })) << "minimised";
    dialog->showNormal();
    EXPECT_TRUE(waitFor([&] { return dialog->isReading() && !dialog->currentFrame().isNull(); }, 20000)) << "restored";

    // Opened again while open: raised, reading on.
    dialog->showFullScreen();
    ASSERT_TRUE(waitFor([&] { return dialog->isFullScreen(); }));
    FullscreenBroadcastDialog::openDialog(dialog.get());
    EXPECT_TRUE(waitFor([&] { return !dialog->isFullScreen(); }));
    EXPECT_TRUE(dialog->isReading());
}

TEST_F(FullscreenBroadcast, HiddenItTurnsTheFlagOffAndLeavesTheNodeWithoutAReader)
{
    camera = std::make_unique<NumberedCamera>(nodeName);
    FullscreenBroadcastDialog::openDialog(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ASSERT_TRUE(waitFor([&] { return !dialog->currentFrame().isNull(); }, 20000));
    EXPECT_TRUE(readerListed()) << "the daemon lists the window's reader while it is shown";

    dialog->close();
    EXPECT_FALSE(fullScreenFlag());
    EXPECT_FALSE(dialog->isReading());
    EXPECT_TRUE(waitFor([] { return !readerListed(); })) << "no reader left on the camera";

    // Opened again: a new reader.
    FullscreenBroadcastDialog::openDialog(dialog.get());
    EXPECT_TRUE(fullScreenFlag());
    EXPECT_TRUE(waitFor([&] { return !dialog->currentFrame().isNull(); }, 20000));
    dialog->hide();
    EXPECT_FALSE(fullScreenFlag());
}

TEST_F(FullscreenBroadcast, WithoutTheCameraTheWindowOpensEmptyAndSaysSo)
{
    // No camera node: the extension does not run.
    std::string const logged = test_support::textLoggedBy([&] {
        FullscreenBroadcastDialog::openDialog(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    });
    EXPECT_NE(logged.find("ERROR in core::video::BroadcastRenderer: can't find Vezmora camera"), std::string::npos)
        << logged;
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isReading());
    EXPECT_TRUE(fullScreenFlag()) << "the flag stays on until the window is hidden";
    QImage const picture = test_support::widgetPicture(*dialog);
    EXPECT_EQ(picture.pixelColor(picture.rect().center()), QColor(Qt::black));
    test_support::keepPicture(picture, QStringLiteral("fullscreen_broadcast_no_camera"));
    dialog->close();
    EXPECT_FALSE(fullScreenFlag());
}

TEST_F(FullscreenBroadcast, TheCameraGoneWhileShownLeavesTheWindowEmpty)
{
    camera = std::make_unique<NumberedCamera>(nodeName);
    FullscreenBroadcastDialog::openDialog(dialog.get());
    ASSERT_TRUE(waitFor([&] { return !dialog->currentFrame().isNull(); }, 20000));
    camera.reset();
    EXPECT_TRUE(waitFor([&] { return dialog->currentFrame().isNull(); })) << "no frozen picture of a camera gone";
}

TEST_F(FullscreenBroadcast, AFrameSizeChangeWhileOpenIsFollowedWithoutReopening)
{
    camera = std::make_unique<NumberedCamera>(nodeName);
    FullscreenBroadcastDialog::openDialog(dialog.get());
    ASSERT_TRUE(waitFor([&] { return dialog->currentFrame().size() == QSize(1280, 720); }, 20000));

    root->root->settings()->video()->setResolutionEnabled(core::video::resolution::Type::P360, true);
    ASSERT_TRUE(root->facades.settings().setResolution(core::video::resolution::Type::P360));
    EXPECT_TRUE(waitFor([&] { return dialog->currentFrame().size() == QSize(640, 360); }, 20000));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(fullScreenFlag());
}

} // namespace fullscreen_broadcast_test
