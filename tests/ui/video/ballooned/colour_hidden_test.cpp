// A build that hides the colour adjustment: its button stays on the bar but opens nothing; the other two open.

#include "tests/support/test_main.h"
#include "tests/ui/video/ballooned/balloons_fixture.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

using balloons_fixture::Kind;

class BalloonsColourHidden : public balloons_fixture::BalloonsTest
{
};

TEST_F(BalloonsColourHidden, TheColourButtonOpensNothing)
{
    ASSERT_EQ(qgetenv("VZ_TEST_HIDDEN_FEATURES"), QByteArray("hide-color-adjustment"));
    auto* const button = popupButton(Kind::Palette);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    click(button);
    settle(300);
    EXPECT_EQ(shownContent<ui::video::ballooned::Palette>(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The layer is untouched, and the other balloons still open.
    EXPECT_EQ(layers().palette(layerId), core::facade::LayerPalette());
    EXPECT_NE(open<ui::video::ballooned::Zoom>(Kind::Zoom), nullptr);
    closeBalloon();
    EXPECT_NE(open<ui::video::ballooned::Transform>(Kind::Transform), nullptr);
    closeBalloon();
}

} // namespace
