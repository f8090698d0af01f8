#include "libcore/video/box/collection.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/support/neutral_core.h"
#include "tests/support/test_main.h"
#include "ui/helpers/video_layer_watcher.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::video::box::IBox;
using core::video::layer::ILayer;
using LayerPtr = QSharedPointer<ILayer>;
using ui::helpers::VideoLayerWatcher;

// Two scenes: A live, B beside it with two layers; every layer watcher of a test is made on them.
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

// What the watcher reported, in order. Connected directly rather than spied: the signal names its type by the
// watcher's own alias, which the meta-type system does not know.
struct Reports
{
    explicit Reports(VideoLayerWatcher& layerWatcher)
    {
        QObject::connect(&layerWatcher, &VideoLayerWatcher::activeLayerChanged,
                         [this](LayerPtr const& layer) { layers.push_back(layer); });
    }

    std::vector<LayerPtr> layers;
};

TEST(SceneSelectionWatchers, EverySelectionOfALayerIsReportedAgain)
{
    TwoScenes scenes;
    VideoLayerWatcher layers(&scenes.core);
    Reports reports(layers);

    LayerPtr const first = scenes.layerOf(scenes.b, 0);
    LayerPtr const second = scenes.layerOf(scenes.b, 1);
    scenes.controller->selectLayer(first);
    scenes.controller->selectLayer(second);
    scenes.controller->selectLayer(second);
    EXPECT_EQ(reports.layers, std::vector<LayerPtr>({first, second, second}));
    EXPECT_EQ(layers.activeLayer(), second);
}

TEST(SceneSelectionWatchers, AnEmptySelectionIsReportedOnceWithNull)
{
    TwoScenes scenes;
    VideoLayerWatcher layers(&scenes.core);
    Reports reports(layers);
    LayerPtr const layer = scenes.layerOf(scenes.b, 0);

    scenes.controller->selectLayer(layer);
    scenes.clearSelection();
    scenes.clearSelection();
    EXPECT_EQ(layers.activeLayer(), nullptr);
    scenes.controller->selectLayer(layer);
    scenes.clearSelection();
    EXPECT_EQ(reports.layers, std::vector<LayerPtr>({layer, nullptr, layer, nullptr}));
}

TEST(SceneSelectionWatchers, AWatcherMadeWithNothingSelectedSkipsTheFirstEmptyChange)
{
    TwoScenes scenes;
    scenes.clearSelection();
    VideoLayerWatcher layers(&scenes.core);
    Reports reports(layers);
    scenes.clearSelection();
    EXPECT_TRUE(reports.layers.empty());
    LayerPtr const layer = scenes.layerOf(scenes.b, 1);
    scenes.controller->selectLayer(layer);
    EXPECT_EQ(reports.layers, std::vector<LayerPtr>({layer}));
}

TEST(SceneSelectionWatchers, AnEngineWithoutScenesGivesNothing)
{
    test_support::NeutralCore core;
    VideoLayerWatcher layers(&core);
    EXPECT_EQ(layers.activeLayer(), nullptr);
    VideoLayerWatcher noCore(nullptr);
    EXPECT_EQ(noCore.activeLayer(), nullptr);
}

} // namespace
