// What is drawn over the desktop reaches the virtual camera through a screen layer: the vezmora program, on a
// stored scene whose live box captures the whole desktop, composes the test's X display (xcompmgr showing the
// see-through drawing windows over a green desktop window) and sends it to the camera-extension program, whose node
// a GStreamer client reads on the test's own PipeWire session. The drawing is the manager the program runs, made in
// this test's process on the same display and drawn on with xdotool: the program captures the screen, not its own
// windows, so whose windows they are does not matter to the layer, and the test reaches the pen without the source
// menu.

#include "tests/main/programs_on_pipewire.h"
#include "tests/support/background_process.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/desktop/drawing/x_desktop.h"
#include "tests/ui/x_keys.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/desktop/drawing/drawer.h"
#include "ui/desktop/drawing/manager.h"
#include "ui/desktop/drawing/painter.h"
#include "ui/desktop/drawing/tool_bar.h"
#include "ui/desktop/drawing/tool_settings.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace drawing_test {

using ui::desktop::drawing::Manager;
using ui::desktop::drawing::Tool;

namespace {

bool isGreen(QColor const& c)
{
    return c.green() > 200 && c.red() < 60 && c.blue() < 60;
}

// The part of the frame the desktop's green fills: where the screen layer puts the captured screen.
QRect greenBounds(QImage const& frame)
{
    QRect bounds;
    for (int y = 0; y < frame.height(); y += 2)
        for (int x = 0; x < frame.width(); x += 2)
            if (isGreen(frame.pixelColor(x, y)))
                bounds |= QRect(x, y, 2, 2);
    return bounds;
}

} // namespace

class DrawingThroughTheCamera : public programs_on_pipewire::ProgramsOnPipeWire
{
protected:
    DrawingThroughTheCamera() : ProgramsOnPipeWire("drawing", false) {}

    void SetUp() override
    {
        ProgramsOnPipeWire::SetUp();
        compositor.start({"xcompmgr"}, folder.str() + "/xcompmgr.log");
        desktop = std::make_unique<DesktopWindow>(0, 0x00FF00);
        // The drawing's windows and bar take the program's theme and icons, as in the program.
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        manager = std::make_unique<Manager>();
    }

    void TearDown() override
    {
        manager.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
        ProgramsOnPipeWire::TearDown();
        desktop.reset();
        compositor.stop();
    }

    // Reads frames until the last of a read passes `seen`, for 30 s at most, handling this process's events in
    // between. The last frame read is kept as the picture of that name.
    bool watchFor(std::function<bool(QImage const&)> const& seen, QString const& picture)
    {
        return watchFrames(seen, test_support::picturesFolder(), QStringLiteral("desktop_drawing_camera_") + picture,
                           readerLog, 30000, [] { QApplication::processEvents(); });
    }

    // A drag with the chosen tool across the screen from (300, 400) to (900, 400), the pointer then put out of
    // the way in the corner so that the captured cursor covers nothing the test reads.
    void dragAcross(Tool tool)
    {
        manager->toolSettings()->setTool(tool);
        QApplication::processEvents();
        ASSERT_TRUE(test_support::runXdotoolRunningEvents({"mousemove", "300", "400", "mousedown", "1", "mousemove",
                                                           "500", "400", "mousemove", "700", "400", "mousemove", "900",
                                                           "400", "mouseup", "1", "mousemove", "1279", "1023"}));
    }

    // Where a point of the screen lands in the frame, the screen put into `placed`.
    static QPoint inFrame(QPoint const& onScreen, QRect const& placed)
    {
        return QPoint(placed.left() + onScreen.x() * placed.width() / 1280,
                      placed.top() + onScreen.y() * placed.height() / 1024);
    }

    test_support::TempFolder folder;
    test_support::BackgroundProcess compositor;
    std::unique_ptr<DesktopWindow> desktop;
    std::unique_ptr<ui::Application> application;
    std::unique_ptr<Manager> manager;
    std::string readerLog;
};

TEST_F(DrawingThroughTheCamera, APenStrokeOnTheDesktopShowsInTheScreenLayersFramesAndTheEraserTakesItAway)
{
    ASSERT_NO_FATAL_FAILURE(seed({"--desktop"}));
    ASSERT_NO_FATAL_FAILURE(startVezmora());
    ASSERT_TRUE(programs_on_pipewire::waitFor([&] { return nodePublished(); }, 30000))
        << "the camera node did not appear";

    // The captured desktop: green wherever the screen layer shows it, the whole 1280 x 1024 screen fitted in.
    QRect placed;
    ASSERT_TRUE(watchFor(
        [&](QImage const& frame) {
            placed = greenBounds(frame);
            return placed.height() > 400 &&
                   std::abs(placed.width() * 1024 - placed.height() * 1280) < placed.height() * 1280 / 50;
        },
        QStringLiteral("desktop")))
        << "the frames never showed the green desktop; gst-launch said:\n"
        << readerLog;

    manager->activateDrawing();
    for (QWidget* const window : manager->drawer()->windows())
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    manager->toolSettings()->setWeight(manager->desktopPainter()->maxPenWeight());
    ASSERT_NO_FATAL_FAILURE(dragAcross(Tool::Pen));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return manager->desktopPainter()->hasUndo(); }));

    // Along the stroke the pen's red, within what the camera's colour conversion and scaling leave of it; the
    // desktop's green beside it and beyond its ends.
    QPoint const middle = inFrame(QPoint(600, 400), placed);
    QPoint const start = inFrame(QPoint(320, 400), placed);
    QPoint const beside = inFrame(QPoint(600, 460), placed);
    QPoint const beyond = inFrame(QPoint(960, 400), placed);
    QColor seenMiddle;
    EXPECT_TRUE(watchFor(
        [&](QImage const& frame) {
            seenMiddle = frame.pixelColor(middle);
            QColor const atStart = frame.pixelColor(start);
            auto const red = [](QColor const& c) { return c.red() > 200 && c.green() < 50 && c.blue() < 50; };
            return red(seenMiddle) && red(atStart) && isGreen(frame.pixelColor(beside)) &&
                   isGreen(frame.pixelColor(beyond));
        },
        QStringLiteral("pen_stroke")))
        << "the stroke did not show where it was drawn; at its middle " << seenMiddle.name().toStdString()
        << "; gst-launch said:\n"
        << readerLog;

    // The eraser over the same path gives the desktop back, in the frames too.
    ASSERT_NO_FATAL_FAILURE(dragAcross(Tool::Eraser));
    EXPECT_TRUE(
        watchFor([&](QImage const& frame) { return isGreen(frame.pixelColor(middle)); }, QStringLiteral("erased")))
        << "the erased stroke still shows; gst-launch said:\n"
        << readerLog;

    manager->deactivateDrawing();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    stopVezmora();
}

} // namespace drawing_test
