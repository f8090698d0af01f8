// The selected layer followed through the layers' facade on a real engine root, reported by the facade's layer ID.

#include "core/facade/layers.h"
#include "libcore/video/layer/i_layer.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/scene_watchers/two_scenes_fixture.h"
#include "ui/helpers/video_layer_watcher.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using ui::helpers::VideoLayerWatcher;

// Two scenes: A live, B beside it with two layers; every layer watcher of a test is made on them.
class SceneSelectionWatchers : public test_support::TwoScenes
{
protected:
    // The facade's ID of B's layer at the index.
    int idOf(int index) { return root.facades.layers().order(b->id()).value(index, 0); }
    LayerPtr layerOf(int index) const { return b->layers().at(index); }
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
