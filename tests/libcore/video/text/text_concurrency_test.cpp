/*
 * Draws a text on one thread while another changes its properties and sends it mouse events. There
 * is no check of the pictures: the test is about both threads getting through, with at least 50
 * frames drawn.
 */
#include "libcore/video/text/text.h"
#include "tests/support/stepped_overlay_clock.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

namespace text_concurrency_test {

using core::video::text::Alignment;
using core::video::text::ScrollingType;
using core::video::text::Text;

} // namespace text_concurrency_test

using namespace text_concurrency_test;

// The video thread draws frame after frame while the UI thread edits everything the frames read, switches the text
// off and on (which restarts the ticker) and drags it.
TEST(TextThreads, FramesAreDrawnWhileTheUserEditsTheText)
{
    auto const clock = std::make_shared<test_support::SteppedOverlayClock>();
    Text text(QPointF(0.1, 0.1), clock);
    text.setScrollingType(ScrollingType::HorizontalRightToLeft);
    text.setScrollingSpeed(1.0f);
    std::atomic<bool> done{false};
    std::atomic<int> frames{0};
    std::thread video([&] {
        QImage image(320, 180, QImage::Format_ARGB32_Premultiplied);
        // Both conditions must be met to stop, so 50 frames are drawn even if the edits finish
        // first.
        while (!done || frames < 50) {
            image.fill(Qt::transparent);
            text.draw(&image);
            ++frames;
        }
    });
    ScrollingType const types[] = {ScrollingType::None, ScrollingType::HorizontalRightToLeft,
                                   ScrollingType::VerticalTopToBottom, ScrollingType::HorizontalLeftToRight,
                                   ScrollingType::VerticalBottomToTop};
    for (int i = 0; i < 300; ++i) {
        // The clock is moved by hand, 40 per round, while the other thread draws.
        clock->jump(40);
        text.setText(QStringLiteral("Edit %1").arg(i));
        text.setScrollingType(types[i % 5]);
        text.setScrollingSpeed(float(i % 10) / 10.0f);
        QFont font;
        font.setPointSize(10 + i % 20);
        text.setFont(font);
        text.setFontScaleFactor(200 + i);
        // The remainder covers 0 as well, a value that carries no alignment flag.
        text.setAlignment(Alignment(i % 4));
        text.setTextColor(QColor(i % 256, 0, 0));
        text.setBackgroundColor(QColor(0, i % 256, 0, 50));
        // In every seventh round, starting with round 0, this switches the text off and the next
        // line switches it on again; in the others both calls pass true.
        text.setEnabled(i % 7 != 0);
        text.setEnabled(true);
        text.mouseMoveEvent(QPointF(0.3, 0.2), Qt::NoModifier);
        text.mouseLeftButtonPressEvent(QPointF(0.3, 0.2));
        // The drag goes from 0 to 0.08 to the right: i % 5 = 4 gives 4 / 50.
        text.mouseMoveEvent(QPointF(0.3 + (i % 5) / 50.0, 0.2), Qt::NoModifier);
        text.mouseLeftButtonReleaseEvent(QPointF(0.3, 0.2));
        if (i % 50 == 0)
            text.resetFormatting();
        text.setVisible(i % 11 != 0);
    }
    done = true;
    video.join();
    EXPECT_GE(frames.load(), 50);
}
