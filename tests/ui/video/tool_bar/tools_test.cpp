#include "core/facade/layers.h"
#include "libcore/video/layer/i_layer.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/tool_bar/tool_bar_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

using core::video::IObjectItem;
using tool_bar_fixture::ToolBarWindowTest;
using ui::video::tool_bar::ToolId;

class ToolBarTools : public ToolBarWindowTest
{
protected:
    void SetUp() override
    {
        ToolBarWindowTest::SetUp();
        panelSettings()->setVideoToolBarExpanded(false);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(expand());
    }
};

// Each object tab makes its overlay object in the scene being edited, which the settings store then holds; the tab
// of the new object is the selected one.
TEST_F(ToolBarTools, EachTabMakesItsObjectInTheEditedScene)
{
    struct Case
    {
        ToolId tool;
        IObjectItem::Type type;
        char const* stored;
    };
    Case const cases[] = {
        {ToolId::Text, IObjectItem::Type::Text, "text"},
        {ToolId::Draw, IObjectItem::Type::Draw, "draw"},
        {ToolId::Effects, IObjectItem::Type::EffectStack, "effectStack"},
        {ToolId::Time, IObjectItem::Type::Time, "time"},
        {ToolId::Titles, IObjectItem::Type::Title, "title"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.stored);
        int const before = storedObjectsOf(QString::fromLatin1(c.stored));
        ASSERT_GE(before, 0);
        ASSERT_TRUE(clickTab(c.tool));
        EXPECT_EQ(objectsOf(c.type).size(), 1u);
        EXPECT_TRUE(QTest::qWaitFor([&] { return strip()->currentTool() == c.tool; }, 3000))
            << int(strip()->currentTool());
        EXPECT_TRUE(QTest::qWaitFor([&] { return storedObjectsOf(QString::fromLatin1(c.stored)) == before + 1; }, 5000))
            << storedObjectsOf(QString::fromLatin1(c.stored));
    }
    EXPECT_EQ(previewBox()->objects().size(), 5u);
}

// The virtual-background tab picks the selected layer's background tool; clicked again while selected, it puts the
// layer tool and the drawing tools away.
TEST_F(ToolBarTools, TheSelectedTabsClickDeactivates)
{
    ASSERT_TRUE(controller()->selectedLayer()) << "the first scene has a layer";
    // The layer opened for editing, as a click on its row does.
    core::facade::Layers& layers = engine->facades->layers();
    ASSERT_TRUE(layers.editLayer(layers.selectedLayer()));
    settleWindow();
    ASSERT_TRUE(clickTab(ToolId::VirtualBackground));
    EXPECT_EQ(toolSelection()->selectedTool(), core::video::layer::IToolSelection::BackgroundTool);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip()->currentTool() == ToolId::VirtualBackground; }, 3000))
        << int(strip()->currentTool());

    ASSERT_TRUE(clickTab(ToolId::VirtualBackground));
    EXPECT_EQ(toolSelection()->selectedTool(), core::video::layer::IToolSelection::LayerSettings);
    EXPECT_FALSE(paintTools()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip()->currentTool() == ToolId::None; }, 3000))
        << int(strip()->currentTool());

    // The drawing tab: its drawing switches the pen on; the selected tab's click switches it off again.
    ASSERT_TRUE(clickTab(ToolId::Draw));
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip()->currentTool() == ToolId::Draw; }, 3000));
    paintTools()->setEnabled(true);
    ASSERT_TRUE(paintTools()->isEnabled());
    ASSERT_TRUE(clickTab(ToolId::Draw));
    EXPECT_FALSE(paintTools()->isEnabled());
    EXPECT_EQ(toolSelection()->selectedTool(), core::video::layer::IToolSelection::LayerSettings);
    EXPECT_EQ(objectsOf(IObjectItem::Type::Draw).size(), 1u) << "no second drawing";
}

// Editing ends: no tab is selected, whatever was selected before.
TEST_F(ToolBarTools, NoTabIsSelectedOnceEditingEnds)
{
    ASSERT_TRUE(clickTab(ToolId::Time));
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip()->currentTool() == ToolId::Time; }, 3000));
    controller()->stopEdit();
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip()->currentTool() == ToolId::None; }, 3000));
}

} // namespace
