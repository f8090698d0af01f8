#include "libcore/video/box/collection.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/support/neutral_core.h"
#include "tests/support/test_main.h"
#include "ui/helpers/video_box_watcher.h"
#include "ui/helpers/video_layer_watcher.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::video::box::IBox;
using core::video::layer::ILayer;
using LayerPtr = QSharedPointer<ILayer>;
using ui::helpers::VideoBoxWatcher;
using ui::helpers::VideoLayerWatcher;

// Two scenes: A live, B beside it with two layers; every box watcher and layer watcher of a test is made on them.
struct TwoScenes : collection_test::LoadedCollection
{
    TwoScenes()
    {
        b = collection.boxByID(collection.createBoxAtIndex(1));
        a = collection.boxByID(collection.liveBoxID());
        b->createLayer();
        controller = collection.objectController();
    }

    LayerPtr layerOf(IBox* box, int index) const { return box->layers().at(index); }

    // What leaves no layer selected: neither a chosen layer nor an active layer of the live box to fall back on;
    // the audio selection then announces the change.
    void clearSelection()
    {
        a->setActiveLayer(nullptr);
        controller->selectLayer(nullptr);
        controller->selectAudioSource(nullptr);
    }

    IBox* a = nullptr;
    IBox* b = nullptr;
    core::video::ObjectController* controller = nullptr;
};

// What the watchers reported, in order. Connected directly rather than spied: the signals name their types by the
// watchers' own aliases, which the meta-type system does not know.
struct Reports
{
    Reports(VideoBoxWatcher& boxWatcher, VideoLayerWatcher& layerWatcher)
    {
        QObject::connect(&boxWatcher, &VideoBoxWatcher::boxChanged, [this](IBox* box) { boxes.push_back(box); });
        QObject::connect(&layerWatcher, &VideoLayerWatcher::activeLayerChanged,
                         [this](LayerPtr const& layer) { layers.push_back(layer); });
    }

    std::vector<IBox*> boxes;
    std::vector<LayerPtr> layers;
};

TEST(SceneSelectionWatchers, EverySelectionInTheSameBoxIsReportedAgain)
{
    TwoScenes scenes;
    VideoBoxWatcher boxes(&scenes.core);
    VideoLayerWatcher layers(&scenes.core);
    Reports reports(boxes, layers);

    LayerPtr const first = scenes.layerOf(scenes.b, 0);
    LayerPtr const second = scenes.layerOf(scenes.b, 1);
    scenes.controller->selectLayer(first);
    scenes.controller->selectLayer(second);
    scenes.controller->selectLayer(second);
    EXPECT_EQ(reports.boxes, std::vector<IBox*>({scenes.b, scenes.b, scenes.b}));
    EXPECT_EQ(reports.layers, std::vector<LayerPtr>({first, second, second}));
    EXPECT_EQ(boxes.getCurrentBox(), scenes.b);
    EXPECT_EQ(layers.activeLayer(), second);
}

TEST(SceneSelectionWatchers, WithoutASelectionTheBoxIsThePreviewBox)
{
    TwoScenes scenes;
    scenes.collection.editBoxWithID(scenes.b->id());
    ASSERT_EQ(scenes.collection.previewBoxID(), scenes.b->id());
    ASSERT_NE(scenes.collection.liveBoxID(), scenes.b->id());
    VideoBoxWatcher boxes(&scenes.core);
    VideoLayerWatcher layers(&scenes.core);
    Reports reports(boxes, layers);

    // A selection in the live box wins over the preview.
    scenes.controller->selectLayer(scenes.layerOf(scenes.a, 0));
    EXPECT_EQ(boxes.getCurrentBox(), scenes.a);

    scenes.clearSelection();
    EXPECT_EQ(boxes.getCurrentBox(), scenes.b);
    EXPECT_EQ(reports.boxes, std::vector<IBox*>({scenes.a, scenes.b}));
}

TEST(SceneSelectionWatchers, AnEmptySelectionIsReportedOnceWithNull)
{
    TwoScenes scenes;
    VideoBoxWatcher boxes(&scenes.core);
    VideoLayerWatcher layers(&scenes.core);
    Reports reports(boxes, layers);
    LayerPtr const layer = scenes.layerOf(scenes.b, 0);

    scenes.controller->selectLayer(layer);
    scenes.clearSelection();
    scenes.clearSelection();
    EXPECT_EQ(layers.activeLayer(), nullptr);
    scenes.controller->selectLayer(layer);
    scenes.clearSelection();
    EXPECT_EQ(reports.layers, std::vector<LayerPtr>({layer, nullptr, layer, nullptr}));
    EXPECT_EQ(reports.boxes.size(), 5u) << "the box watcher reports every change";
}

TEST(SceneSelectionWatchers, AWatcherMadeWithNothingSelectedSkipsTheFirstEmptyChange)
{
    TwoScenes scenes;
    scenes.clearSelection();
    VideoBoxWatcher boxes(&scenes.core);
    VideoLayerWatcher layers(&scenes.core);
    Reports reports(boxes, layers);
    scenes.clearSelection();
    EXPECT_TRUE(reports.layers.empty());
    LayerPtr const layer = scenes.layerOf(scenes.b, 1);
    scenes.controller->selectLayer(layer);
    EXPECT_EQ(reports.layers, std::vector<LayerPtr>({layer}));
}

TEST(SceneSelectionWatchers, AnEngineWithoutScenesGivesNothing)
{
    test_support::NeutralCore core;
    VideoBoxWatcher boxes(&core);
    VideoLayerWatcher layers(&core);
    EXPECT_EQ(boxes.getCurrentBox(), nullptr);
    EXPECT_EQ(layers.activeLayer(), nullptr);
    VideoBoxWatcher noCore(nullptr);
    EXPECT_EQ(noCore.getCurrentBox(), nullptr);
}

} // namespace
