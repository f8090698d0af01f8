#include "ui/common/dialog_widget_indents.h"
#include "ui/helpers/duration_text.h"
#include "ui/helpers/widget_position.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

namespace {

using ui::common::DialogWidgetIndents;
using ui::helpers::positionForWidget;

TEST(PositionForWidget, IndentsWinInTheirOrderAndCentringUsesTheAreasOwnCoordinates)
{
    struct Case
    {
        DialogWidgetIndents indents;
        QRect widget;
        QRect area;
        QPoint expected;
    } const cases[] = {
        // Centred: (0 + 399) / 2 - 199 / 2 = 100; (0 + 299) / 2 - 99 / 2 = 100.
        {{}, {0, 0, 200, 100}, {0, 0, 400, 300}, {100, 100}},
        // Centred on an area that does not start at 0.
        {{}, {0, 0, 200, 100}, {50, 40, 400, 300}, {150, 140}},
        {{-1, 10, 20, -1}, {0, 0, 200, 100}, {0, 0, 400, 300}, {10, 20}},
        // Left wins over right, top over bottom.
        {{5, 10, 20, 7}, {0, 0, 200, 100}, {0, 0, 400, 300}, {10, 20}},
        {{30, -1, -1, 40}, {0, 0, 200, 100}, {0, 0, 400, 300}, {170, 160}},
        // An indent that would push the widget past the far edge puts it against that edge.
        {{-1, 350, 250, -1}, {0, 0, 200, 100}, {0, 0, 400, 300}, {200, 200}},
        // Measured from the far edge, never before 0.
        {{300, -1, -1, 250}, {0, 0, 200, 100}, {0, 0, 400, 300}, {0, 0}},
        // Indents are measured from 0, whatever the area's own origin.
        {{-1, 10, 20, -1}, {0, 0, 200, 100}, {50, 40, 400, 300}, {10, 20}},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(positionForWidget(c.indents, c.widget, c.area), c.expected)
            << c.indents.right << " " << c.indents.left << " " << c.indents.top << " " << c.indents.bottom;
    }
}

TEST(ParsePositionFromUrl, LeftWinsOverRightTopOverBottomAndOnlyDigitsCount)
{
    struct Case
    {
        char const* text;
        DialogWidgetIndents expected; // right, left, top, bottom
    } const cases[] = {
        {"", {-1, -1, -1, -1}},
        {"https://host/page?left=12&top=30", {-1, 12, 30, -1}},
        {"https://host/page?right=5&left=7&bottom=9&top=3", {-1, 7, 3, -1}},
        {"?right=40&bottom=25", {40, -1, -1, 25}},
        // No digits, or a unit after them.
        {"?left=abc", {-1, 0, -1, -1}},
        {"?left=12px&bottom=", {-1, 12, -1, 0}},
        // The first occurrence counts, and the keys are case-sensitive.
        {"?left=1&left=2&TOP=4", {-1, 1, -1, -1}},
        // Digits that do not fit an int give 0.
        {"?top=99999999999", {-1, -1, 0, -1}},
    };
    for (Case const& c : cases) {
        DialogWidgetIndents const actual = ui::helpers::parsePositionfromUrl(QString::fromLatin1(c.text));
        EXPECT_EQ(actual.right, c.expected.right) << c.text;
        EXPECT_EQ(actual.left, c.expected.left) << c.text;
        EXPECT_EQ(actual.top, c.expected.top) << c.text;
        EXPECT_EQ(actual.bottom, c.expected.bottom) << c.text;
    }
}

TEST(SecondToDurationText, MinutesAndSecondsOfAtLeastTwoDigitsWithoutALimit)
{
    struct Case
    {
        int seconds;
        char const* expected;
    } const cases[] = {
        {0, "00:00"}, {5, "00:05"}, {59, "00:59"}, {60, "01:00"}, {125, "02:05"}, {599, "09:59"}, {6000, "100:00"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(ui::helpers::secondToDurationText(c.seconds), QString::fromLatin1(c.expected)) << c.seconds;
}

} // namespace
