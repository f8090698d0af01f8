#include "libcore/video/text/text_creation.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/mouse/mouse.h"
#include "libcore/video/text/text.h"
#include "tests/support/test_main.h"

#include <QRectF>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(core_application);

namespace {

using core::misc::CursorShape;
using core::video::mouse::Mouse;
using core::video::text::Text;
using core::video::text::TextCreation;

TEST(TextCreation, FollowsThePointerAndTakesEveryPress)
{
    TextCreation creation(nullptr);
    EXPECT_EQ(creation.position(), QPointF(0, 0));
    EXPECT_EQ(creation.cursorShape(), CursorShape::IBeam);
    EXPECT_TRUE(creation.mouseMoveEvent(QPointF(0.7, 0.2), Qt::NoModifier));
    EXPECT_EQ(creation.position(), QPointF(0.7, 0.2));
    // The press point is not taken: the dispatcher has moved there already.
    EXPECT_TRUE(creation.mouseLeftButtonPressEvent(QPointF(0.1, 0.1)));
    EXPECT_EQ(creation.position(), QPointF(0.7, 0.2));
    // A release without a press, and one after it, leave the position where the pointer was.
    creation.mouseLeftButtonReleaseEvent(QPointF(0.9, 0.9));
    creation.mouseLeftButtonReleaseEvent(QPointF(0.9, 0.9));
    EXPECT_EQ(creation.position(), QPointF(0.7, 0.2));
}

// Over a text, the waiting handler is asked first and keeps the text from taking the click; the position is the
// click's, also at the frame's edges and with no move before it.
TEST(TextCreation, OnADispatcherAClickAboveATextIsTheCreations)
{
    QPointF const clicks[] = {{0.3, 0.6}, {0.4, 0.5}, {0.0, 0.0}, {1.0, 1.0}};
    for (QPointF const& click : clicks) {
        Text text(QPointF(0.285, 0.375));
        Mouse mouse;
        mouse.registerHandler(&text, 0);
        TextCreation creation(nullptr);
        mouse.registerHandler(&creation, 3);

        EXPECT_TRUE(mouse.pressLeftButton(click)) << click.x() << "," << click.y();
        EXPECT_EQ(creation.position(), click);
        EXPECT_EQ(mouse.cursorShape(), CursorShape::IBeam);
        EXPECT_FALSE(text.isFocused()) << "the text under the creation is not hovered";
        EXPECT_TRUE(mouse.releaseLeftButton(click));
        EXPECT_EQ(text.rect().topLeft(), QPointF(0.285, 0.375)) << "the text was not dragged";

        // Once the creation is gone the text gets the pointer again.
        mouse.unregisterHandler(&creation);
        mouse.move(QPointF(0.5, 0.5), Qt::NoModifier);
        EXPECT_TRUE(text.isFocused());
        EXPECT_NE(mouse.cursorShape(), CursorShape::IBeam);
    }
}

} // namespace
