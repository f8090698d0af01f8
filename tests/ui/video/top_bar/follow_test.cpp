#include "libcore/video/paint/paint_tool_settings.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/top_bar/top_bar_fixture.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

using core::video::IObjectItem;
using core::video::layer::IToolSelection;
using top_bar_fixture::TopBarTest;

// The selected tab follows what the user selects on the live picture, through the object controller.
class TopBarFollows : public TopBarTest
{
};

TEST_F(TopBarFollows, SelectingADrawingSelectsTheDrawTabAndAppliesTheToolEachTime)
{
    controller()->createObject(IObjectItem::Type::Draw);
    auto const drawing = objectsOf(previewBox(), IObjectItem::Type::Draw);
    ASSERT_EQ(drawing.size(), 1u);
    EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonCursor) << "the bar reacts queued";
    settle();
    EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonDraw);
    EXPECT_TRUE(paintTools()->isEnabled());

    // Another kind selected on the picture leaves the tab alone; the drawing selected again while the draw tab
    // still stands turns the drawing tool on again.
    controller()->createObject(IObjectItem::Type::Text);
    settle();
    EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonDraw);
    paintTools()->disable();
    controller()->selectObject(drawing.front());
    settle();
    EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonDraw);
    EXPECT_TRUE(paintTools()->isEnabled());
}

TEST_F(TopBarFollows, DeselectingGoesToTheCursorOrToTheActiveBackgroundTool)
{
    struct Case
    {
        bool backgroundTool;
        int expected;
    };
    for (Case const c : {Case{false, 2}, Case{true, 9}}) {
        SCOPED_TRACE(c.backgroundTool);
        click(4);
        ASSERT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonText);
        ASSERT_TRUE(controller()->selectedObject());
        controller()->selectObject(nullptr);
        if (c.backgroundTool)
            toolSelection()->selectTool(IToolSelection::BackgroundTool);
        settle();
        EXPECT_EQ(bar->activatedToolButton(), c.expected);
        EXPECT_EQ(toolSelection()->selectedTool(),
                  c.backgroundTool ? IToolSelection::BackgroundTool : IToolSelection::LayerSettings);
    }
}

} // namespace
