// The bar's balloon: each button opens its own editor under it; a balloon closed lets its editor go, and the next
// click makes a fresh one that shows the layer as it is then.

#include "tests/support/test_main.h"
#include "tests/ui/video/ballooned/balloons_fixture.h"

#include <initializer_list>

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

using balloons_fixture::Kind;
using balloons_fixture::Looks;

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

// Built alone, without facades: every control moves, nothing breaks, and there is nothing to crop.
TEST_F(BalloonPopups, BalloonsWithoutFacadesDriveNothing)
{
    Looks const before = looks();
    ui::video::ballooned::Transform transform(nullptr);
    ui::video::ballooned::Zoom zoom(nullptr);
    ui::video::ballooned::Palette palette(nullptr);
    int x = 0;
    for (QWidget* const balloon : std::initializer_list<QWidget*>{&transform, &zoom, &palette}) {
        balloon->move(x, 200);
        x += balloon->width() + 10;
        balloon->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(balloon));
    }
    settle(100);
    EXPECT_FALSE(cropOf(&transform)->isVisible());
    for (QWidget* const balloon : std::initializer_list<QWidget*>{&transform, &zoom, &palette})
        click(resetOf(balloon));
    for (std::size_t i = 1; i < 5; ++i)
        click(flatButtons(&transform).at(i));
    chooseRow(transform.findChild<ui::controls::ComboBox*>(), 3);
    typeInto(fieldOf(numberSliders(&transform).at(0)), QStringLiteral("40"));
    typeInto(fieldOf(numberSliders(&zoom).at(0)), QStringLiteral("250"));
    for (QSlider* const slider : colourSliders(&palette))
        clickSliderEnd(slider, true);
    settle(50);
    // The controls moved; the layer the others edit did not.
    EXPECT_EQ(fieldOf(numberSliders(&transform).at(0))->value(), 40);
    EXPECT_EQ(fieldOf(numberSliders(&zoom).at(0))->value(), 250);
    EXPECT_EQ(sliderOf(numberSliders(&zoom).at(0))->value(), 250);
    EXPECT_EQ(colourSliders(&palette).at(0)->value(), 255);
    EXPECT_EQ(looks(), before);
}

} // namespace
