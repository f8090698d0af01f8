#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/svg_icon.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::FlatButton;

QString const picturesFolder = QStringLiteral(VZ_UI_CONTROLS_PICTURES_FOLDER);

// At 72 DPI a design point is a pixel.
using FlatButtonTest = test_support::ThemedWidgets;

TEST_F(FlatButtonTest, TheIconStandsBeforeTheTextAtTheGivenSpacing)
{
    FlatButton button(QStringLiteral("draw_tools/add_item"), 8, QStringLiteral("Add new color"), nullptr,
                      FlatButton::Custom);
    button.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* const icon = button.findChild<ui::controls::SvgIcon*>();
    ASSERT_NE(icon, nullptr);
    int const textWidth = button.fontMetrics().horizontalAdvance(button.text());
    EXPECT_EQ(button.sizeHint().width(), icon->sizeHint().width() + 8 + textWidth);

    button.resize(button.sizeHint() + QSize(40, 10));
    EXPECT_EQ(icon->geometry().left(), 0) << "left aligned";
    EXPECT_EQ(icon->geometry().size(), icon->sizeHint());
    test_support::keepWidgetPicture(button, picturesFolder, QStringLiteral("flat_button_icon_and_text"));

    // Centred, the pair moves in as one.
    button.setAlignment(Qt::AlignCenter);
    EXPECT_EQ(icon->geometry().left(), 20);
}

TEST_F(FlatButtonTest, TheRoundingTypeDecidesTheFramesCorners)
{
    struct Case
    {
        int type;
        bool topLeft, topRight, bottomLeft;
    } const cases[] = {
        {FlatButton::All, false, false, false},  {FlatButton::Left, false, true, false},
        {FlatButton::Right, true, false, true},  {FlatButton::Top, false, false, true},
        {FlatButton::Bottom, true, true, false}, {5, true, true, true},
    };
    for (Case const& c : cases) {
        FlatButton button(nullptr, FlatButton::Custom);
        button.setEnabledBorder(false);
        button.setRoundingType(FlatButton::RoundingType(c.type));
        EXPECT_EQ(button.roundingType(), c.type);
        button.resize(60, 30);
        QImage const picture = test_support::paintedAlone(button);
        // A square corner is filled to its very pixel; a rounded one leaves it clear.
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)) > 0, c.topLeft) << "type " << c.type;
        EXPECT_EQ(qAlpha(picture.pixel(59, 0)) > 0, c.topRight) << "type " << c.type;
        EXPECT_EQ(qAlpha(picture.pixel(0, 29)) > 0, c.bottomLeft) << "type " << c.type;
        test_support::keepPicture(picture, picturesFolder, QStringLiteral("flat_button_rounding_%1").arg(c.type));
    }
}

} // namespace
