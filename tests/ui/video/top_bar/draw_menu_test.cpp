/*
 * Opens the draw tab's drop-down menu, steers it with key presses and checks what the choice does
 * to the bar, the paint tools, the scene's objects and its blur area. The tests reach the menu
 * through whileMenuOpen, whose click returns only after the menu has closed, so the keys are sent
 * from a callback running inside the menu's own loop. Entries are addressed by the number of Down
 * presses: 1 pen, 2 arrow, 3 rectangle, 4 ellipse, 5 blur. Adding or moving an entry shifts these
 * counts.
 */
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "libcore/video/paint/shape.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/top_bar/top_bar_fixture.h"
#include "ui/controls/tabs/combo_tab_button.h"
#include "ui/controls/tabs/context_button.h"

#include <QApplication>
#include <QTimer>

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

using core::video::IObjectItem;
using core::video::ShapeType;
using core::video::paint::PaintToolType;
using top_bar_fixture::TopBarTest;

// The draw tab's menu, driven by the keyboard: arrows move through the entries, Return chooses one.
class TopBarDrawMenu : public TopBarTest
{
protected:
    // Opens the menu by a click on the draw tab's arrow and, once it shows, presses Down `downs` times and Return.
    // Returns whether the menu showed.
    bool chooseByKeys(int downs)
    {
        auto* const arrow = tab(3)->findChild<ui::controls::tabs::ContextButton*>();
        if (!arrow)
            return false;
        // With downs = 2 the keys are Down, Down, Return; the first Down highlights the first
        // entry, so the count starts at one.
        QStringList keys;
        for (int i = 0; i < downs; ++i)
            keys << QStringLiteral("Down");
        keys << QStringLiteral("Return");
        bool const shown =
            top_bar_fixture::whileMenuOpen([&](QWidget*) { EXPECT_TRUE(top_bar_fixture::pressKeys(keys)); }, arrow);
        settle();
        return shown;
    }
};

TEST_F(TopBarDrawMenu, ShapesSelectTheShapeToolAndTheDrawTab)
{
    struct Case
    {
        int downs;
        PaintToolType tool;
        ShapeType shape;
    };
    // The order matters: the pen row comes last and still expects Ellipse, since choosing the pen
    // leaves the shape set by the row before.
    Case const cases[] = {{2, PaintToolType::ShapeTool, ShapeType::Arrow},
                          {3, PaintToolType::ShapeTool, ShapeType::Rectangle},
                          {4, PaintToolType::ShapeTool, ShapeType::Ellipse},
                          {1, PaintToolType::PenTool, ShapeType::Ellipse}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.downs);
        // Going back to the cursor makes each row prove that the menu choice itself selects the
        // draw tab.
        bar->activateToolButton(ui::video::ToolBarButtonCursor);
        settle();
        ASSERT_TRUE(chooseByKeys(c.downs));
        EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonDraw);
        EXPECT_TRUE(paintTools()->isEnabled());
        EXPECT_EQ(paintTools()->tool(), c.tool);
        EXPECT_EQ(paintTools()->shape(), c.shape);
    }
    // The four choices share one drawing object; none adds a second.
    EXPECT_EQ(objectsOf(previewBox(), IObjectItem::Type::Draw).size(), 1u);
}

// The separator is passed over: five steps down reach Blur.
TEST_F(TopBarDrawMenu, BlurTurnsTheBlurAreaOnAndTheDrawingToolsOff)
{
    auto const blur = previewBox()->blurInterface();
    ASSERT_TRUE(blur);
    ASSERT_TRUE(chooseByKeys(5));
    EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonDraw);
    EXPECT_EQ(objectsOf(previewBox(), IObjectItem::Type::Draw).size(), 1u);
    EXPECT_TRUE(blur->isEnabled());
    EXPECT_TRUE(blur->isVisible());
    EXPECT_FALSE(paintTools()->isEnabled());

    // The tool is kept: the draw tab activated later blurs again.
    blur->setEnabled(false);
    bar->activateToolButton(ui::video::ToolBarButtonCursor);
    bar->activateToolButton(ui::video::ToolBarButtonDraw);
    settle();
    EXPECT_TRUE(blur->isEnabled());
    EXPECT_FALSE(paintTools()->isEnabled());
}

TEST_F(TopBarDrawMenu, EscapeClosesTheMenuAndChangesNothing)
{
    auto* const arrow = tab(3)->findChild<ui::controls::tabs::ContextButton*>();
    ASSERT_NE(arrow, nullptr);
    // Set inside the step, because whileMenuOpen afterwards closes any popup left open and would
    // hide an Escape that did nothing.
    bool closed = false;
    EXPECT_TRUE(top_bar_fixture::whileMenuOpen(
        [&](QWidget*) {
            EXPECT_TRUE(top_bar_fixture::pressKeys({QStringLiteral("Down"), QStringLiteral("Escape")}));
            closed = QApplication::activePopupWidget() == nullptr;
        },
        arrow));
    settle();
    EXPECT_TRUE(closed);
    EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonCursor);
    EXPECT_TRUE(previewBox()->objects().empty());
}

} // namespace
