#include "libcore/feature/feature_manager.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/top_bar/top_bar_fixture.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

using core::video::IObjectItem;
using core::video::layer::IToolSelection;
using top_bar_fixture::TopBarTest;

class TopBarTools : public TopBarTest
{
};

// The kinds a scene holds once: the first click on the tab makes the object, a later one selects it again.
TEST_F(TopBarTools, EachSingleKindTabMakesItsObjectOnceAndSelectsItAfterwards)
{
    struct Case
    {
        int tool;
        IObjectItem::Type type;
    };
    Case const cases[] = {{3, IObjectItem::Type::Draw},
                          {5, IObjectItem::Type::EffectStack},
                          {7, IObjectItem::Type::Time},
                          {8, IObjectItem::Type::Title}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.tool);
        click(c.tool);
        EXPECT_EQ(bar->activatedToolButton(), c.tool);
        auto const made = objectsOf(previewBox(), c.type);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(controller()->selectedObject(), made.front());
        EXPECT_EQ(controller()->mode(), core::video::ObjectController::ObjectEditing);

        click(2);
        EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonCursor);
        click(c.tool);
        auto const again = objectsOf(previewBox(), c.type);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again.front(), made.front());
        EXPECT_EQ(controller()->selectedObject(), made.front());
        click(2);
    }
    // Every kind went into the scene being edited, none elsewhere.
    EXPECT_EQ(previewBox()->objects().size(), 4u);
}

// This build allows any number of texts per scene: every switch to the text tab adds one.
TEST_F(TopBarTools, EverySwitchToTheTextTabAddsAText)
{
    ASSERT_NE(core::feature::manager()->maxTextPerPresetCount(), 1);
    for (size_t expected = 1; expected <= 3; ++expected) {
        click(4);
        auto const texts = objectsOf(previewBox(), IObjectItem::Type::Text);
        ASSERT_EQ(texts.size(), expected);
        EXPECT_EQ(controller()->selectedObject(), texts.back());
        click(2);
    }
}

TEST_F(TopBarTools, VirtualBackgroundAndCursorTabsSwitchTheLayerTool)
{
    click(9);
    EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonVirtualBackground);
    EXPECT_EQ(toolSelection()->selectedTool(), IToolSelection::BackgroundTool);
    EXPECT_TRUE(previewBox()->objects().empty());
    click(2);
    EXPECT_EQ(toolSelection()->selectedTool(), IToolSelection::LayerSettings);
}

TEST_F(TopBarTools, ClickingTheSelectedDrawTabGoesBackToTheCursor)
{
    click(3);
    ASSERT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonDraw);
    EXPECT_TRUE(paintTools()->isEnabled());
    EXPECT_EQ(paintTools()->tool(), core::video::paint::PaintToolType::PenTool);
    toolSelection()->selectTool(IToolSelection::BackgroundTool);

    click(3);
    EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonCursor);
    EXPECT_FALSE(paintTools()->isEnabled());
    EXPECT_EQ(toolSelection()->selectedTool(), IToolSelection::LayerSettings);
    EXPECT_EQ(objectsOf(previewBox(), IObjectItem::Type::Draw).size(), 1u);
}

// The light application object of these tests has no main menu to open; the tab still hands the selection back
// to the text tab without running the text tool again, which would add a second text.
TEST_F(TopBarTools, TheMainMenuTabHandsTheSelectionBackWithoutRunningTheToolAgain)
{
    click(4);
    ASSERT_EQ(objectsOf(previewBox(), IObjectItem::Type::Text).size(), 1u);
    click(1);
    EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonText);
    EXPECT_EQ(tabs->selectedTab(), indexOf(4));
    EXPECT_EQ(objectsOf(previewBox(), IObjectItem::Type::Text).size(), 1u);
}

TEST_F(TopBarTools, ActivatingTheDrawTabAppliesTheCurrentDrawTool)
{
    bar->activateToolButton(ui::video::ToolBarButtonDraw);
    settle();
    EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonDraw);
    EXPECT_TRUE(paintTools()->isEnabled());
    EXPECT_EQ(paintTools()->tool(), core::video::paint::PaintToolType::PenTool);
    bar->activateToolButton(ui::video::ToolBarButtonNone);
    settle();
    EXPECT_FALSE(paintTools()->isEnabled());
    EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonNone);
}

} // namespace
