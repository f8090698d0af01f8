/*
 * Runs a Paint from two threads at once: one keeps calling overlay with frames of changing size,
 * the other sends mouse events and steps through the history. Since the threads interleave freely,
 * the test asserts only what holds in any order, such as a buffer that is never null and a final
 * size that is one of those possible.
 */
#include "libcore/video/paint/paint.h"
#include "libcore/video/paint/paint_tool_settings.h"

#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

namespace paint_concurrency_test {

using core::video::paint::Paint;
using core::video::paint::PaintToolSettings;
using core::video::paint::PaintToolType;

// Draws or moves horizontally from 0.1 to 0.9 in ten steps of 0.08, with whichever tool is set.
void stroke(Paint& paint, double y)
{
    paint.mouseLeftButtonPressEvent({0.1, y});
    for (int i = 1; i <= 10; ++i)
        paint.mouseMoveEvent({0.1 + i * 0.08, y}, Qt::NoModifier);
    paint.mouseLeftButtonReleaseEvent({0.9, y});
}

} // namespace paint_concurrency_test

using namespace paint_concurrency_test;

// The video thread paints the drawing into frames, now and then at another size (which empties the history),
// while the user-interface thread draws, moves, undoes and redoes.
TEST(PaintThreads, FramesArePaintedWhileTheUserDrawsAndUndoes)
{
    PaintToolSettings tools(nullptr);
    tools.setColor(Qt::red);
    tools.setWeight(4);
    tools.setTool(PaintToolType::PenTool);
    Paint paint(&tools);
    paint.setVisible(true);
    // Atomic because a direct connection runs the slot in the emitting thread, which may be the
    // video thread.
    std::atomic<int> historyResets{0};
    QObject::connect(
        &paint, &Paint::currentStepChanged, &paint, [&] { ++historyResets; }, Qt::DirectConnection);

    std::atomic<bool> done{false};
    std::thread video([&] {
        QImage small(640, 360, QImage::Format_ARGB32_Premultiplied);
        QImage large(960, 540, QImage::Format_ARGB32_Premultiplied);
        for (int frame = 0; !done; ++frame) {
            // Changes size every 25 frames, so that rescaling keeps meeting gestures in progress.
            QImage& image = frame % 50 < 25 ? small : large;
            image.fill(Qt::black);
            paint.overlay(&image, image.size());
        }
    });

    for (int round = 0; round < 30; ++round) {
        tools.setTool(PaintToolType::PenTool);
        stroke(paint, 0.1 + (round % 8) * 0.1);
        stroke(paint, 0.15 + (round % 8) * 0.1);
        tools.setTool(PaintToolType::MoveOverlayTool);
        stroke(paint, 0.5);
        paint.gotoPrevStep();
        paint.gotoPrevStep();
        // With an untouched history this leaves both strokes in place and the move undone. The
        // video thread may empty the history at any moment, so no step count is asserted.
        paint.gotoNextStep();
        if (round % 10 == 9)
            paint.clear();
        QImage const copy = paint.copyBuffer();
        EXPECT_FALSE(copy.isNull());
    }
    // The video thread uses paint and the local images, so it has to be stopped and joined before
    // they are destroyed.
    done = true;
    video.join();

    QSize const size = paint.copyBuffer().size();
    EXPECT_TRUE(size == QSize(640, 360) || size == QSize(960, 540) || size == QSize(1280, 720))
        << size.width() << "x" << size.height();
    EXPECT_GT(historyResets.load(), 0);
}
