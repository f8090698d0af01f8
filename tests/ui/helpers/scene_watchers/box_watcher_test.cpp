// The scene the panels work on, followed through the facades on a real engine root: the scene of the selection,
// else the previewed one, reported by ID on every selection change.

#include "core/facade/layers.h"
#include "libcore/video/layer/i_layer.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/scene_watchers/two_scenes_fixture.h"
#include "ui/helpers/video_box_watcher.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using ui::helpers::VideoBoxWatcher;

// Two scenes: A live, B beside it with two layers.
class SceneWatcher : public test_support::TwoScenes
{
};

TEST_F(SceneWatcher, EverySelectionInTheSameSceneIsReportedAgain)
{
    VideoBoxWatcher watcher(&root.facades);
    QSignalSpy changes(&watcher, &VideoBoxWatcher::sceneChanged);
    LayerPtr const first = b->layers().at(0);
    LayerPtr const second = b->layers().at(1);
    controller->selectLayer(first);
    controller->selectLayer(second);
    controller->selectLayer(second);
    EXPECT_EQ(reported(changes), std::vector<int>({b->id(), b->id(), b->id()}));
    EXPECT_EQ(watcher.currentScene(), b->id());
}

TEST_F(SceneWatcher, WithoutASelectionTheSceneIsThePreviewedOne)
{
    collection->editBoxWithID(b->id());
    ASSERT_EQ(collection->previewBoxID(), b->id());
    ASSERT_NE(collection->liveBoxID(), b->id());
    VideoBoxWatcher watcher(&root.facades);
    QSignalSpy changes(&watcher, &VideoBoxWatcher::sceneChanged);

    // A selection in the live scene wins over the preview.
    controller->selectLayer(a->layers().at(0));
    EXPECT_EQ(watcher.currentScene(), a->id());

    clearSelection();
    EXPECT_EQ(watcher.currentScene(), b->id());
    EXPECT_EQ(reported(changes), std::vector<int>({a->id(), b->id()}));
}

TEST_F(SceneWatcher, WithoutFacadesThereIsNoScene)
{
    VideoBoxWatcher watcher(nullptr);
    EXPECT_EQ(watcher.currentScene(), -1);
    watcher.onSelectionChanged();
}

} // namespace
