/*
 * Plays layers of the desktop, a display, a custom area and an application window against a real X
 * server and checks their state, size and pixels. A test builds a layer through the factory or
 * directly, starts it with play() and reads it back through drawn(). Pictures arrive from capture
 * threads, so results that depend on them are polled with waitFor rather than read once. The
 * simpler tests hand the layer a ManagedCore, which carries little more than a capture manager.
 * The last two run the software video engine instead: one reads composed frames through
 * LatestFrame, the other stops and restarts rendering around a layer it draws itself.
 */
#include "libcore/media/desktop/capture_manager.h"
#include "libcore/media/desktop/i_capture_client.h"
#include "libcore/media/desktop/screen_capture.h"
#include "libcore/media/desktop/x11/display_helpers.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/source/desktop_sources.h"
#include "libcore/video/source/factory.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/cursor_area_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "libcore/video/source/info/screen_info.h"

#include "tests/libcore/media/desktop/desktop_test_core.h"
#include "tests/libcore/media/desktop/desktop_test_helpers.h"
#include "tests/libcore/video/core_test_support.h"
#include "tests/support/test_main.h"
#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <memory>
#include <mutex>

VZ_USE_TEST_MAIN(gui_application);

namespace {

namespace source = core::video::source;
namespace info = core::video::source::info;

// The engine the sources ask for their capture manager.
class ManagedCore : public desktop_test::DesktopCore
{
public:
    // The manager gets a pointer to the core that owns it. The base class is complete by then, and
    // the manager, as a member, is destroyed before that base.
    ManagedCore() : manager(this) {}
    core::media::desktop::CaptureManager* desktopCaptureManager() override { return &manager; }
    core::media::desktop::CaptureManager manager;
};

// A layer's picture: the source drawn with the software painter into a transparent image.
QImage drawn(source::Source& layer, QSize const& size, QSizeF* sourceSize = nullptr, QRect* painted = nullptr)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Starting transparent gives alpha a meaning in the tests: 0 at a pixel says that the source
    // painted nothing there, while noise or a captured picture leaves it opaque.
    image.fill(Qt::transparent);
    core::video::helpers::Painter painter(&image, nullptr);
    // Both out-pointers are passed on as they came, so a caller that does not need the source size
    // or the painted rectangle leaves them null.
    layer.draw(&painter, QRectF(QPointF(0, 0), size), sourceSize, painted);
    return image;
}

class DesktopSourcesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing X server is
        // reported once here and not as a string of timeouts.
        if (!x.ok())
            GTEST_FAIL() << "no X server at DISPLAY";
        // The tests compare pixels with the very RGB values they gave the X server as window
        // colours, which works only if the visual stores plain 8-bit channels.
        ASSERT_TRUE(x.hasPlainTrueColor());
    }

    // Declared before the core, so the core and its capture manager are destroyed first, while
    // this X connection is still open.
    test_x11::Display x;
    ManagedCore core;
};

// Needs no fixture: areaAroundPointer is a static calculation on the pointer, the target and the
// desktop rectangle. The left edge is pointer - (width - 1) / 2 in whole numbers, so width 640
// gives 960 - 319 and width 641 gives 960 - 320. The result is then moved, not shrunk, to stay
// inside the desktop: at pointer (1919, 1079) a 640 x 360 area ends up at 1920 - 640 = 1280 and
// 1080 - 360 = 720.
TEST(CursorAreaTest, AreaIsCentredOnThePointerAndKeptInsideTheDesktop)
{
    struct Case
    {
        char const* name;
        QPoint pointer;
        // Only the size of the target matters for a whole-pixel rectangle. With fractions its
        // edges are rounded first, so its position can change the width by a pixel.
        QRectF target;
        QRect expected;
    };
    QRect const desktop(0, 0, 1920, 1080);
    Case const cases[] = {
        {"top-left corner", QPoint(0, 0), QRectF(0, 0, 640, 360), QRect(0, 0, 640, 360)},
        {"middle", QPoint(960, 540), QRectF(0, 0, 640, 360), QRect(960 - 319, 540 - 179, 640, 360)},
        {"odd width", QPoint(960, 540), QRectF(0, 0, 641, 361), QRect(960 - 320, 540 - 180, 641, 361)},
        {"bottom-right corner", QPoint(1919, 1079), QRectF(0, 0, 640, 360), QRect(1280, 720, 640, 360)},
        // Edges 10 and 111, 1 and 51: 101 by 50.
        {"rounded target", QPoint(960, 540), QRectF(10.4, 0.5, 100.2, 50), QRect(960 - 50, 540 - 24, 101, 50)},
    };
    for (Case const& c : cases)
        EXPECT_EQ(source::CursorArea::areaAroundPointer(c.pointer, c.target, desktop), c.expected) << c.name;
}

TEST_F(DesktopSourcesTest, FullScreenStartsCapturingOnlyAtPlay)
{
    // The factory picks the class from the descriptor, which the qobject_cast below confirms.
    QSharedPointer<info::FullScreenInfo> descriptor(new info::FullScreenInfo);
    auto layer = core::video::source::create(&core, descriptor, 1);
    ASSERT_TRUE(qobject_cast<source::FullScreen*>(layer.data()));
    EXPECT_EQ(layer->state(), source::Source::Ready);
    EXPECT_TRUE(layer->isPaused());
    // Paused from the start: nothing is captured, so the whole desktop has no frames and no size yet, and the
    // layer shows noise.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // (0, 0) here means no picture yet. A screen layer whose display is unknown reports (-1, -1)
    // instead.
    EXPECT_EQ(layer->frameSize(), QSize(0, 0));
    EXPECT_NE(qAlpha(drawn(*layer, QSize(64, 64)).pixel(5, 5)), 0) << "noise before the first frame";

    layer->play();
    QSize const desktop = core::video::helpers::fullScreenRect().size();
    // The size becomes known with the first captured picture, some time after play(), hence the
    // polling.
    EXPECT_TRUE(desktop_test::waitFor([&] { return layer->frameSize() == desktop; }));
    QSizeF shown;
    drawn(*layer, QSize(64, 64), &shown);
    EXPECT_EQ(shown, QSizeF(desktop));
    // The layer draws its picture but does not offer it through currentFrame(), which stays null
    // even while capturing.
    EXPECT_FALSE(layer->currentFrame());
    layer->pause();
}

TEST_F(DesktopSourcesTest, ScreenOfAnUnknownDisplayIsReadyAndShowsNothing)
{
    QSharedPointer<info::ScreenInfo> descriptor(new info::ScreenInfo(QStringLiteral("No such display")));
    source::Screen layer(&core, descriptor, 2);
    EXPECT_EQ(layer.state(), source::Source::Ready);
    // QSize(-1, -1) is Qt's invalid size: without a display there is nothing to measure. The state
    // is Ready all the same, so a caller cannot tell a missing display from the state alone.
    EXPECT_EQ(layer.frameSize(), QSize(-1, -1));
    layer.play();
    QImage const picture = drawn(layer, QSize(64, 64));
    // Unlike a layer still waiting for its first frame, which shows noise, this one leaves the
    // target untouched.
    EXPECT_EQ(qAlpha(picture.pixel(32, 32)), 0);
}

TEST_F(DesktopSourcesTest, CustomAreaWithoutAValidAreaGetsTheDefaultOne)
{
    QSharedPointer<info::CustomAreaInfo> descriptor(new info::CustomAreaInfo);
    source::CustomArea layer(&core, descriptor, 3);
    // The constructor writes the default area back into the shared descriptor, so the descriptor
    // and the layer's frameSize() agree from the start.
    EXPECT_EQ(descriptor->area(), QRect(320, 240, 640, 480));
    EXPECT_EQ(layer.frameSize(), QSize(640, 480));
    EXPECT_EQ(layer.state(), source::Source::Ready);
}

TEST_F(DesktopSourcesTest, SettingsViewOfACroppedScreenShowsTheWholeDisplay)
{
    unsigned int const display = core::media::desktop::x11::enumerateDisplays().value(0);
    // 0 stands for no display: value(0) returns it when the list is empty.
    ASSERT_NE(display, 0u);
    QSharedPointer<info::ScreenInfo> descriptor(
        new info::ScreenInfo(core::media::desktop::x11::getUniqueDisplayName(display)));
    source::Screen layer(&core, descriptor, 4);
    // The crop is a fraction of the picture: the top-left quarter, half the width and half the
    // height.
    layer.setCroppedRect(QRectF(0, 0, 0.5, 0.5));
    layer.play();
    QSize const whole = core::media::desktop::x11::getDisplayGeometry(display).size();
    // frameSize() reports the uncropped display. The crop shows up in the source size that draw()
    // returns.
    ASSERT_TRUE(desktop_test::waitFor([&] { return layer.frameSize() == whole; }));
    QSizeF shown;
    drawn(layer, QSize(100, 100), &shown);
    EXPECT_EQ(shown, QSizeF(whole.width() / 2, whole.height() / 2));
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    core::video::helpers::Painter painter(&image, nullptr);
    // The settings view ignores the crop, so that a user can see what lies outside it, and reports
    // the whole display through the same out-parameter.
    layer.drawForSettingsUI(&painter, QRectF(0, 0, 100, 100), &shown);
    EXPECT_EQ(shown, QSizeF(whole));
}

TEST_F(DesktopSourcesTest, ApplicationWindowStatesInBothModes)
{
    xcb_window_t const window = x.createWindow(100, 120, 80, 60, 0xc02040);
    // qRgb sets alpha to 255, so comparing with it also demands an opaque pixel.
    QRgb const colour = qRgb(0xc0, 0x20, 0x40);

    // Captured as a window: ready while it exists, failed once it is gone.
    QSharedPointer<info::ApplicationInfo> own(new info::ApplicationInfo(window, false, QStringLiteral("Test")));
    // The second argument of the descriptor chooses the mode: false captures the window itself,
    // true the area of the desktop that it covers.
    auto byWindow = std::make_unique<source::Application>(&core, own, 5);
    EXPECT_EQ(byWindow->state(), source::Source::Ready);
    byWindow->play();
    EXPECT_TRUE(byWindow->isPaused()) << "the duration clock stays paused";
    EXPECT_TRUE(desktop_test::waitFor([&] { return drawn(*byWindow, QSize(80, 60)).pixel(40, 30) == colour; }));
    EXPECT_EQ(byWindow->frameSize(), QSize(80, 60));

    // Captured by its area: nothing is drawn while the window is off screen.
    QSharedPointer<info::ApplicationInfo> area(new info::ApplicationInfo(window, true, QStringLiteral("Test")));
    source::Application byArea(&core, area, 6);
    byArea.play();
    EXPECT_TRUE(desktop_test::waitFor([&] { return drawn(byArea, QSize(80, 60)).pixel(40, 30) == colour; }));
    // --sync makes xdotool wait until the window is really unmapped, so the next drawing can be
    // checked at once without polling.
    ASSERT_TRUE(desktop_test::xdotool({"windowunmap", "--sync", QString::number(window)}));
    QImage const hidden = drawn(byArea, QSize(80, 60));
    EXPECT_EQ(qAlpha(hidden.pixel(40, 30)), 0);
    // An unmapped window still exists and may come back, so hiding it is no failure.
    EXPECT_EQ(byArea.state(), source::Source::Ready);

    x.destroy(window);
    EXPECT_TRUE(desktop_test::waitFor([&] { return byWindow->state() == source::Source::Failed; }));
    // By area the layer stays Ready even after the window is destroyed; only capture by window
    // reports the loss as Failed.
    EXPECT_EQ(byArea.state(), source::Source::Ready);
    byWindow->pause();
}

// The latest composed frame the video thread handed out.
class LatestFrame : public core::video::ICustomVideoRender
{
public:
    bool render(std::shared_ptr<core::media::ImageSample> const& frame) override
    {
        // render() runs on the video thread while the test reads latest() from its own, so both
        // take the mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        // copy() takes the pixels themselves, so the kept picture does not depend on the engine's
        // sample after render() returns.
        m_latest = frame->image().copy();
        return true;
    }
    bool isActive() const override { return true; }
    QImage latest() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Returning a QImage by value is cheap, as it shares its pixels. A later render() assigns
        // a new image to the member and leaves the one handed out unchanged.
        return m_latest;
    }

private:
    mutable std::mutex m_mutex;
    QImage m_latest;
};

// Two displays side by side; a layer of the right one fills the 1280 x 720 output at twice its size, and a window
// placed on it is found where the display's picture puts it.
TEST_F(DesktopSourcesTest, LayerOfOneDisplayShowsThatDisplayInTheComposedFrame)
{
    // The left display is primary and begins at 0, the right one at x = 640. That offset is what
    // the test is about: a layer that took the wrong origin would show the left display's grey
    // window.
    ASSERT_TRUE(x.replaceAutomaticMonitor("LEFT", 0, 0, 640, 360, true));
    ASSERT_TRUE(x.setMonitor("RIGHT", 640, 0, 640, 360));
    x.createWindow(0, 0, 640, 360, 0x202020);
    // 740 on the desktop is 740 - 640 = 100 on the right display.
    x.createWindow(740, 100, 100, 80, 0x40a0f0);
    unsigned int right = 0;
    // The new layout may take a moment to show in the enumeration, so the display is looked up by
    // its geometry until it appears.
    ASSERT_TRUE(desktop_test::waitFor([&] {
        for (unsigned int id : core::media::desktop::x11::enumerateDisplays()) {
            if (core::media::desktop::x11::getDisplayGeometry(id) == QRect(640, 0, 640, 360))
                right = id;
        }
        return right != 0;
    }));
    QString const name = core::media::desktop::x11::getUniqueDisplayName(right);

    video_core_test::Engine engine(core::video::RenderType::Software);
    // The composer uses the layer on the engine's side while the test creates and releases it
    // here, so both go through this mutex.
    std::mutex layerMutex;
    QSharedPointer<source::Source> layer;
    engine.core->setComposer([&](core::misc::ThreadContext*, QSize const& size, core::video::render::IContext*) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            core::video::helpers::Painter painter(&image, nullptr);
            std::lock_guard<std::mutex> lock(layerMutex);
            // Frames composed before the layer exists are plain black.
            if (layer)
                layer->draw(&painter, QRectF(QPointF(0, 0), size), nullptr, nullptr);
        }
        return std::make_shared<core::media::ImageSample>(image);
    });
    LatestFrame output;
    engine.init();
    engine.core->registerRenderer(&output);
    ASSERT_TRUE(engine.core->desktopCaptureManager());
    // The pixel positions below rest on this size: 1280 / 640 and 720 / 360 both scale by 2.
    ASSERT_EQ(engine.core->frameSize(), QSize(1280, 720));
    {
        std::lock_guard<std::mutex> lock(layerMutex);
        layer = core::video::source::create(engine.core.get(),
                                            QSharedPointer<info::ScreenInfo>(new info::ScreenInfo(name)), 7);
        layer->play();
    }
    QRgb const colour = qRgb(0x40, 0xa0, 0xf0);
    // The window's (100, 100, 100, 80) on the display is (200, 200, 200, 160) in the frame.
    EXPECT_TRUE(video_core_test::waitFor([&] { return output.latest().pixel(300, 280) == colour; }, 15000));
    QImage const frame = output.latest();
    // The window covers x 200 to 399 and y 200 to 359. The two samples lie 4 pixels inside
    // opposite corners, clear of any blending that scaling causes at the edges.
    EXPECT_EQ(frame.pixel(204, 204), colour);
    EXPECT_EQ(frame.pixel(395, 355), colour);
    EXPECT_EQ(frame.pixel(195, 280), qRgb(0, 0, 0)) << "the display's own background left of the window";
    EXPECT_EQ(frame.pixel(300, 365), qRgb(0, 0, 0));

    // The output is declared after the engine and so destroyed before it; it has to be
    // unregistered first.
    engine.core->deleteRenderer(&output);
    std::lock_guard<std::mutex> lock(layerMutex);
    layer.reset();
}

} // namespace

// The desktop is captured on threads of its own, a copy and a scaling of the whole display (or of the window) at the
// frame rate. While the engine does not render nothing shows or takes those pictures, so nothing is captured: a
// window that changes colour meanwhile keeps its old colour in the layer. The capture comes back with rendering.
TEST_F(DesktopSourcesTest, DesktopIsCapturedOnlyWhileTheEngineRenders)
{
    xcb_window_t const window = x.createWindow(100, 120, 80, 60, 0xc02040);
    auto const recolour = [&](std::uint32_t colour) {
        // A new background colour alone repaints nothing. Clearing the area paints it, and a width
        // and height of 0 mean up to the window's far edges. sync() then makes sure the server has
        // handled both requests.
        xcb_change_window_attributes(x.connection(), window, XCB_CW_BACK_PIXEL, &colour);
        xcb_clear_area(x.connection(), 0, window, 0, 0, 0, 0);
        x.sync();
    };
    video_core_test::Engine engine(core::video::RenderType::Software);
    engine.composeStandIn();
    engine.init();

    QSize const desktop = core::video::helpers::fullScreenRect().size();
    struct Case
    {
        char const* name;
        QSharedPointer<info::Info> descriptor;
        // Where the layer, drawn at that size, shows the window's middle.
        QSize size;
        QPoint middle;
    };
    // The window's middle is (100 + 40, 120 + 30) = (140, 150) on the desktop and (40, 30) in a
    // picture of the window alone.
    Case const cases[] = {
        {"whole desktop", QSharedPointer<info::Info>(new info::FullScreenInfo), desktop, QPoint(140, 150)},
        {"window", QSharedPointer<info::Info>(new info::ApplicationInfo(window, false, QStringLiteral("Test"))),
         QSize(80, 60), QPoint(40, 30)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = core::video::source::create(engine.core.get(), c.descriptor, 1);
        // The whole desktop comes scaled to the output's size and back: a channel may be a few steps off.
        auto const shows = [&](QRgb colour) {
            // Draws the layer afresh at each call, so it tells what the layer holds at that
            // moment.
            QRgb const pixel = drawn(*layer, c.size).pixel(c.middle);
            return std::abs(qRed(pixel) - qRed(colour)) <= 4 && std::abs(qGreen(pixel) - qGreen(colour)) <= 4 &&
                   std::abs(qBlue(pixel) - qBlue(colour)) <= 4;
        };
        layer->play();
        // Green differs from the colour the window has at the start of either case, so seeing it
        // proves a picture taken after play().
        recolour(0x20c040);
        EXPECT_TRUE(video_core_test::waitFor([&] { return shows(0x20c040); }, 5000))
            << "captured while the engine renders";

        engine.core->stopRendering();
        // A picture under way when rendering stopped may still come.
        video_core_test::spin(100);
        // Changed only after the wait above, so a late picture can still show nothing but the old
        // green.
        recolour(0x4020c0);
        video_core_test::spin(400);
        EXPECT_TRUE(shows(0x20c040)) << "captured while nothing renders";

        engine.core->startRendering();
        // The window is not recoloured again: it has been violet since rendering stopped, so the
        // layer can show that colour only from a new capture.
        EXPECT_TRUE(video_core_test::waitFor([&] { return shows(0x4020c0); }, 5000))
            << "the capture came back with rendering";
        layer->pause();
        layer.reset();
    }
}
