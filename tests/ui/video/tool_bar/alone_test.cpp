#include "tests/support/pointer.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/video/tool_bar/expand_button.h"
#include "ui/video/tool_bar/expandable_tool_bar.h"
#include "ui/video/tool_bar/pos_animation.h"
#include "ui/video/tool_bar/tool_bar.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ui::video::tool_bar::PosAnimation;
using ui::video::tool_bar::ToolId;

// The moving point the strip and its tab follow: the first placing jumps, later ones glide from where the point
// stands, and a glide cut short by another one reports its end.
TEST(PosAnimationTest, JumpsFirstThenGlidesFromWhereItStands)
{
    PosAnimation point;
    point.setDuration(std::chrono::milliseconds(120));
    QSignalSpy moves(&point, &PosAnimation::posChanged);
    QSignalSpy stops(&point, &PosAnimation::stopped);

    point.animatePos(QPoint(40, 10));
    EXPECT_FALSE(point.isRun()) << "nothing to glide from yet";
    EXPECT_EQ(point.pos(), QPoint(40, 10));
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(stops.count(), 0);

    point.setPos(QPoint(40, 10));
    EXPECT_EQ(moves.count(), 1) << "the same place again moves nothing";

    moves.clear();
    point.animatePos(QPoint(0, 10));
    EXPECT_TRUE(point.isRun());
    ASSERT_TRUE(QTest::qWaitFor([&] { return point.pos().x() < 40 && point.pos().x() > 0; }, 2000));
    QPoint const midway = point.pos();
    // Sent back half-way: the old glide ends, the new one starts where the point is.
    point.animatePos(QPoint(40, 10));
    EXPECT_EQ(stops.count(), 1);
    moves.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !point.isRun(); }, 2000));
    EXPECT_EQ(point.pos(), QPoint(40, 10));
    EXPECT_EQ(stops.count(), 2) << "the finished glide reports its end once";
    ASSERT_FALSE(moves.isEmpty());
    EXPECT_LE(std::abs(moves.first().first().toPoint().x() - midway.x()), 12) << "no jump back to the start";

    point.animatePos(QPoint(0, 0));
    point.stop();
    EXPECT_FALSE(point.isRun());
    EXPECT_EQ(stops.count(), 3);
    point.stop();
    EXPECT_EQ(stops.count(), 3) << "stopping while idle reports nothing";
}

// Built alone, without facades or settings: the strip folds and unfolds for itself, and its tabs drive nothing.
class ToolStripAlone : public test_support::ThemedWidgets
{
};

TEST_F(ToolStripAlone, WorksWithoutFacadesOrSettings)
{
    ui::video::tool_bar::ExpandableToolBar host(nullptr, nullptr);
    host.resize(host.sizeHint());
    showTopLevel(&host);
    EXPECT_FALSE(host.isExpanded());
    EXPECT_FALSE(host.toolBar()->isVisible());
    QTest::mouseClick(host.expandButton(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(20, host.expandButton()->height() / 2));
    EXPECT_TRUE(host.isExpanded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.isSliding(); }, 3000));
    EXPECT_TRUE(host.toolBar()->isVisible());
    for (ToolId const tool :
         {ToolId::Text, ToolId::Draw, ToolId::Effects, ToolId::Time, ToolId::Titles, ToolId::VirtualBackground}) {
        ASSERT_NE(host.toolBar()->tab(tool), nullptr) << int(tool);
        test_support::pointerClick(host.toolBar()->tab(tool));
        EXPECT_FALSE(host.toolBar()->isToolChecked(tool));
    }
    test_support::pointerClick(host.toolBar()->hideButton());
    EXPECT_FALSE(host.isExpanded());
}

} // namespace
