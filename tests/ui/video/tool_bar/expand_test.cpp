#include "tests/support/test_main.h"
#include "tests/ui/video/tool_bar/tool_bar_fixture.h"
#include "ui/helpers/dpi.h"

#include <QMoveEvent>

#include <algorithm>
#include <cstdlib>
#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using tool_bar_fixture::ToolBarWindowTest;
using ui::video::tool_bar::ToolId;

// Where the strip stands in the window: at the live view's right edge, centred on the live picture's height.
class ToolBarPlacement : public ToolBarWindowTest
{
};

// A suite of its own, so that its home is fresh: the first start of the program.
TEST_F(ToolBarPlacement, StartsFoldedAtTheRightOfThePictureAndSlidesOutAndBackAcrossRestarts)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(host->isExpanded());
    EXPECT_TRUE(host->expandButton()->isVisible());
    EXPECT_FALSE(strip()->isVisible()) << "the folded strip is out of sight";
    EXPECT_GE(strip()->x(), host->contentsRect().right()) << "beyond the host's right edge";

    // The host over the live picture, at its right edge and centred on its height.
    QRect const cell = host->parentWidget()->rect();
    EXPECT_EQ(host->geometry().right(), cell.right());
    EXPECT_LE(std::abs(host->geometry().center().y() - cell.center().y()), 1);
    // Only the tab takes the pointer: the rest of the host lets the live view through.
    EXPECT_EQ(host->mask().boundingRect(), host->expandButton()->geometry().united(strip()->geometry()));
    QPoint const tabPlace = host->expandButton()->mapTo(host, QPoint());
    EXPECT_EQ(tabPlace.x(), host->contentsRect().right() - host->expandButton()->preferredButtonSize().width());

    // The tab brings the strip out; the strip slides to the right edge.
    ASSERT_TRUE(click(host->expandButton()));
    EXPECT_TRUE(panelSettings()->isVideoToolBarExpanded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->isSliding(); }, 2000)) << "it slides, it does not jump";
    EXPECT_TRUE(strip()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host->isSliding(); }, 5000));
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_FALSE(host->expandButton()->isVisible());
    EXPECT_EQ(strip()->x(), host->contentsRect().right() - strip()->sizeHint().width());
    EXPECT_EQ(test_support::sqliteQuery(core::misc::settingsPath(),
                                        QStringLiteral("SELECT hex(substr(data, -1)) FROM value WHERE name = "
                                                       "'video_tool_bar_expanded';")),
              QStringLiteral("01"))
        << "stored at once, before any save of the whole tree";

    // Out after a restart, at once, without a slide.
    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_TRUE(host->isExpanded());
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_FALSE(host->isSliding());
    EXPECT_FALSE(host->expandButton()->isVisible());

    // "Hide tools" folds it again, with the tool in use left alone.
    ASSERT_TRUE(clickTab(ToolId::Text));
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip()->currentTool() == ToolId::Text; }, 3000));
    ASSERT_TRUE(click(strip()->hideButton()));
    EXPECT_FALSE(panelSettings()->isVideoToolBarExpanded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host->isSliding() && !strip()->isVisible(); }, 5000));
    EXPECT_TRUE(host->expandButton()->isVisible());
    EXPECT_EQ(strip()->currentTool(), ToolId::Text);
    EXPECT_EQ(objectsOf(core::video::IObjectItem::Type::Text).size(), 1u);
    EXPECT_TRUE(controller()->selectedObject()) << "the text stays selected";

    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_FALSE(host->isExpanded());
    EXPECT_FALSE(strip()->isVisible());
}

// Under the pointer the tab reaches a little further out; a hover during the slide turns it round from where it is.
TEST_F(ToolBarPlacement, TheTabReachesOutUnderThePointer)
{
    panelSettings()->setVideoToolBarExpanded(false);
    ASSERT_NO_FATAL_FAILURE(start());
    auto* const tab = host->expandButton();
    int const restingX = tab->x();
    int const narrow = tab->preferredButtonSize().width();
    ASSERT_TRUE(movePointer(tab->mapToGlobal(QPoint(narrow - 4, tab->height() / 2))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->isHovered(); }, 3000));
    int const wide = tab->preferredButtonSize().width();
    EXPECT_EQ(wide - narrow, ui::helpers::considerDpiX(16));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host->isSliding(); }, 3000));
    EXPECT_EQ(tab->x(), restingX - (wide - narrow));

    // Away and back while the tab slides home: it turns round where it stands, without a jump.
    struct Moves : QObject
    {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Move)
                xs.push_back(static_cast<QMoveEvent*>(event)->pos().x());
            return false;
        }
        std::vector<int> xs;
    } moves;
    tab->installEventFilter(&moves);
    QPoint const onTab = tab->mapToGlobal(QPoint(narrow / 2, tab->height() / 2));
    ASSERT_TRUE(
        test_support::runXdotoolRunningEvents({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")}));
    // Back as soon as the tab has set off home, however slow the machine is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moves.xs.empty(); }, 3000));
    ASSERT_TRUE(test_support::runXdotoolRunningEvents(
        {QStringLiteral("mousemove"), QString::number(onTab.x()), QString::number(onTab.y())}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->isHovered() && !host->isSliding(); }, 3000));
    tab->removeEventFilter(&moves);
    EXPECT_EQ(tab->x(), restingX - (wide - narrow));
    ASSERT_GE(moves.xs.size(), 3u);
    int const farthest = *std::max_element(moves.xs.begin(), moves.xs.end());
    if (farthest >= restingX)
        GTEST_SKIP() << "the pointer came back only after the tab was home: the machine was too slow to catch it "
                        "on its way";
    EXPECT_GT(farthest, restingX - (wide - narrow)) << "it did start home";
    // No step goes most of the way at once; a loaded machine that drops frames takes steps of more than half.
    for (std::size_t i = 1; i < moves.xs.size(); ++i)
        EXPECT_LE(std::abs(moves.xs[i] - moves.xs[i - 1]), ui::helpers::considerDpiX(12)) << i;
}

} // namespace
