#include "ui/common/dialog_widget_indents.h"
#include "ui/helpers/widget_position.h"

#include <QPoint>
#include <QRect>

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

} // namespace
