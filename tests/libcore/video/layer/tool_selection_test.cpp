/*
 * Checks which tool is selected after direct selectTool calls and after layer or object selections
 * made through the ObjectController that the ToolSelection was built on. The first test counts
 * change signals; the second runs a table of background and chroma key settings against one shared
 * layer. Nothing rebuilds that layer between rows, so each row selects it again and writes all
 * five settings before it selects the object.
 */
#include "libcore/video/layer/tool_selection.h"

#include "libcore/video/box/collection.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using collection_test::LoadedCollection;
using core::video::IObjectItem;
using core::video::chromakey::SetupMode;
using core::video::layer::IToolSelection;
using core::video::layer::ToolSelection;
using core::video::virtual_background::Mode;

TEST(ToolSelection, TheSameToolAgainEmitsNothing)
{
    LoadedCollection loaded;
    ToolSelection tools(loaded.collection.objectController());
    EXPECT_EQ(tools.selectedTool(), IToolSelection::LayerSettings);
    QSignalSpy changes(&tools, &IToolSelection::selectedToolChanged);
    tools.selectTool(IToolSelection::LayerSettings);
    EXPECT_EQ(changes.count(), 0);
    // The count is still 0 here; the first call makes it 1 and the repeated one must leave it
    // there.
    tools.selectTool(IToolSelection::BackgroundTool);
    tools.selectTool(IToolSelection::BackgroundTool);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(tools.selectedTool(), IToolSelection::BackgroundTool);
}

// The background tool stays over a newly selected object only while the selected layer replaces its background
// through the chroma key with the pipette picking; selecting a layer always brings the layer settings back.
TEST(ToolSelection, FallsBackToTheLayerSettings)
{
    LoadedCollection loaded;
    core::video::ObjectController* const controller = loaded.collection.objectController();
    ToolSelection tools(controller);
    auto* const box = loaded.collection.boxByID(loaded.collection.liveBoxID());
    auto const layer = box->activeLayer();
    ASSERT_TRUE(layer);
    auto* const background = layer->virtualBackground();
    auto* const key = layer->chromakey();
    ASSERT_TRUE(background && key);
    QSharedPointer<IObjectItem> const object(box->createObjectItem(IObjectItem::Type::Time, true));
    box->objectList()->appendObject(object);

    // The first row meets every condition and each later row breaks just one, so a failing row
    // names the condition at fault. "blurred background", for example, differs from the first row
    // only in Mode::Blur.
    struct Case
    {
        char const* name;
        bool enabled;
        Mode mode;
        bool useChromakey;
        bool pipette;
        SetupMode setup;
        IToolSelection::Tool expected;
    } const cases[] = {
        {"everything in place", true, Mode::Replace, true, true, SetupMode::picker, IToolSelection::BackgroundTool},
        {"background off", false, Mode::Replace, true, true, SetupMode::picker, IToolSelection::LayerSettings},
        {"blurred background", true, Mode::Blur, true, true, SetupMode::picker, IToolSelection::LayerSettings},
        {"without chroma key", true, Mode::Replace, false, true, SetupMode::picker, IToolSelection::LayerSettings},
        {"pipette off", true, Mode::Replace, true, false, SetupMode::picker, IToolSelection::LayerSettings},
        {"automatic set-up", true, Mode::Replace, true, true, SetupMode::autosetup, IToolSelection::LayerSettings},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        controller->selectLayer(layer);
        ASSERT_EQ(tools.selectedTool(), IToolSelection::LayerSettings);
        tools.selectTool(IToolSelection::BackgroundTool);
        // The layer is already selected, so this repeated selection must drop the tool too. In the
        // second row the settings left by "everything in place" still apply, and they do not keep
        // the tool here.
        controller->selectLayer(layer);
        EXPECT_EQ(tools.selectedTool(), IToolSelection::LayerSettings) << "selecting a layer drops the tool";
        // Without this the tool would already be the layer settings, and the rows expecting them
        // would pass whatever selectObject did.
        tools.selectTool(IToolSelection::BackgroundTool);

        if (c.enabled)
            background->enable();
        else
            background->disable();
        background->setMode(c.mode);
        background->setUseChromakey(c.useChromakey);
        key->setSetupMode(c.setup);
        key->setPipetteActivated(c.pipette);
        controller->selectObject(object);
        EXPECT_EQ(tools.selectedTool(), c.expected);
        // In the first row the background tool has just survived the object's selection, so only
        // there does this step show that clearing the object drops it.
        controller->selectObject(nullptr);
        EXPECT_EQ(tools.selectedTool(), IToolSelection::LayerSettings) << "no object selected";
    }
}

} // namespace
