#include "tests/support/test_main.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/controls/palette.h"

#include <QColor>
#include <QFont>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::common::State;
using ui::common::VisualState;

VisualState const visuals[] = {VisualState::normal, VisualState::hover, VisualState::pressed, VisualState::disabled};

TEST(ControlPaletteTest, TablesGiveEveryStateItsColour)
{
    for (int id : {0, 1})
        for (VisualState visual : visuals)
            EXPECT_EQ(ui::controls::switcherColor().color(State(id, visual)), QColor(QStringLiteral("#ACACAC")));
    for (int id : {0, 1})
        EXPECT_EQ(ui::controls::comboBoxBorderColors().disabled(id), QColor(QStringLiteral("#EDF6FA")));
    EXPECT_EQ(ui::controls::comboBoxBorderColors().hover(0), QColor(QStringLiteral("#17C0FF")));
    EXPECT_EQ(ui::controls::mainTabButtonBGColors().hover(0), QColor(255, 255, 255, 100));
    EXPECT_EQ(ui::controls::dragAndDropMessageColors().disabled(0), QColor(0xE1, 0xE1, 0xE1, 0));
}

TEST(ControlPaletteTest, SingleColoursAndFonts)
{
    EXPECT_EQ(ui::controls::separatorBackgroundColor().alpha(), 0);
    QColor const selected = ui::controls::listSelectedItemBackgroundColor();
    EXPECT_EQ(selected.rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(selected.alphaF(), 0.06, 0.005);
    EXPECT_EQ(ui::controls::mainWindowTitleShadowColor(), QColor(0, 0, 0, 50));

    QFont copy = ui::controls::mainTabBarFont();
    EXPECT_EQ(copy, ui::controls::mainWindowTitleFont());
    copy.setPointSize(30);
    EXPECT_EQ(ui::controls::mainTabBarFont().pointSize(), 11) << "callers get copies";
    EXPECT_EQ(ui::controls::youtubeVideoTitleTextFont().weight(), 75);
    EXPECT_EQ(ui::controls::youtubeVideoDurationTextFont().family(), QStringLiteral("Roboto"));
}

} // namespace
