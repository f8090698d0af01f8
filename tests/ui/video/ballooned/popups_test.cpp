// The bar's balloon: each button opens its own editor under it; a balloon closed lets its editor go, and the next
// click makes a fresh one that shows the layer as it is then.

#include "tests/support/test_main.h"
#include "tests/ui/video/ballooned/balloons_fixture.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

using balloons_fixture::Kind;

class BalloonPopups : public balloons_fixture::BalloonsTest
{
};

TEST_F(BalloonPopups, EachButtonOpensItsEditorUnderItAndAClosedOneIsLetGo)
{
    QPointer<QWidget> const transform = open<ui::video::ballooned::Transform>(Kind::Transform);
    ASSERT_FALSE(transform.isNull());
    // Under its button, pointing at it.
    QRect const button(popupButton(Kind::Transform)->mapToGlobal(QPoint(0, 0)), popupButton(Kind::Transform)->size());
    QRect const window = transform->window()->frameGeometry();
    EXPECT_GE(window.top(), button.bottom() - 2);
    EXPECT_TRUE(window.left() <= button.right() && window.right() >= button.left()) << "not under its button";
    closeBalloon();
    EXPECT_TRUE(transform.isNull()) << "the closed balloon kept its editor";

    // The next one is made anew and shows the layer as it is now.
    ASSERT_TRUE(layers().setOpacity(layerId, 55));
    QPointer<QWidget> const again = open<ui::video::ballooned::Transform>(Kind::Transform);
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(fieldOf(numberSliders(again).at(1))->value(), 55);
    closeBalloon();

    QPointer<QWidget> const zoom = open<ui::video::ballooned::Zoom>(Kind::Zoom);
    ASSERT_FALSE(zoom.isNull());
    EXPECT_EQ(shownContent<ui::video::ballooned::Transform>(), nullptr);
    closeBalloon();
    QPointer<QWidget> const palette = open<ui::video::ballooned::Palette>(Kind::Palette);
    ASSERT_FALSE(palette.isNull());
    closeBalloon();
    EXPECT_TRUE(zoom.isNull());
    EXPECT_TRUE(palette.isNull());
}

} // namespace
