// The selected layer followed through the layers' facade on a real engine root, reported by the facade's layer ID.

#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "tests/support/test_main.h"
#include "tests/ui/facaded_root.h"
#include "ui/helpers/video_layer_watcher.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::video::box::IBox;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using ui::helpers::VideoLayerWatcher;

// Two scenes: A live, B beside it with two layers; every layer watcher of a test is made on them.
class SceneSelectionWatchers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        collection = root.video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        a = collection->boxByID(collection->liveBoxID());
        if (collection->idAtIndex(1) < 0)
            collection->createBoxAtIndex(1);
        b = collection->boxAtIndex(1);
        ASSERT_TRUE(a && b);
        while (b->layerCount() < 2)
            b->createLayer();
        controller = collection->objectController();
        ASSERT_NE(controller, nullptr);
    }

    // What leaves no layer selected: neither a chosen layer nor an active layer of the live scene to fall back on;
    // the audio selection then announces the change.
    void clearSelection()
    {
        a->setActiveLayer(nullptr);
        controller->selectLayer(nullptr);
        controller->selectAudioSource(nullptr);
    }

    // The facade's ID of B's layer at the index.
    int idOf(int index) { return root.facades.layers().order(b->id()).value(index, 0); }
    LayerPtr layerOf(int index) const { return b->layers().at(index); }

    static std::vector<int> reported(QSignalSpy const& spy)
    {
        std::vector<int> ids;
        for (QList<QVariant> const& call : spy)
            ids.push_back(call.at(0).toInt());
        return ids;
    }

    test_support::FacadedRoot root;
    core::video::box::ICollection* collection = nullptr;
    IBox* a = nullptr;
    IBox* b = nullptr;
    core::video::ObjectController* controller = nullptr;
};

TEST_F(SceneSelectionWatchers, EverySelectionOfALayerIsReportedAgain)
{
    VideoLayerWatcher layers(&root.facades);
    QSignalSpy reports(&layers, &VideoLayerWatcher::activeLayerChanged);
    controller->selectLayer(layerOf(0));
    controller->selectLayer(layerOf(1));
    controller->selectLayer(layerOf(1));
    ASSERT_NE(idOf(0), idOf(1));
    EXPECT_EQ(reported(reports), std::vector<int>({idOf(0), idOf(1), idOf(1)}));
    EXPECT_EQ(layers.activeLayer(), idOf(1));
}

TEST_F(SceneSelectionWatchers, AnEmptySelectionIsReportedOnceWithZero)
{
    VideoLayerWatcher layers(&root.facades);
    QSignalSpy reports(&layers, &VideoLayerWatcher::activeLayerChanged);
    controller->selectLayer(layerOf(0));
    clearSelection();
    clearSelection();
    EXPECT_EQ(layers.activeLayer(), 0);
    controller->selectLayer(layerOf(0));
    clearSelection();
    EXPECT_EQ(reported(reports), std::vector<int>({idOf(0), 0, idOf(0), 0}));
}

TEST_F(SceneSelectionWatchers, AWatcherMadeWithNothingSelectedSkipsTheFirstEmptyChange)
{
    clearSelection();
    VideoLayerWatcher layers(&root.facades);
    QSignalSpy reports(&layers, &VideoLayerWatcher::activeLayerChanged);
    clearSelection();
    EXPECT_TRUE(reports.isEmpty());
    controller->selectLayer(layerOf(1));
    EXPECT_EQ(reported(reports), std::vector<int>({idOf(1)}));
}

TEST(SceneSelectionWatchersWithoutFacades, GiveNothing)
{
    VideoLayerWatcher noCore(nullptr);
    EXPECT_EQ(noCore.activeLayer(), 0);
}

} // namespace
