// What the movie controls reach of a layer's player through the layers' facade, over a real engine root: the looping
// mode and its steps, the volume kept to 0 to 1, whether the shown source opened, their signals with the layer's ID,
// and a layer gone refused.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/engine_root.h"
#include "tests/support/player_source.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::video::player::IPlayer;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

class LayersMovieFacade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = root.video()->boxCollection()->boxByID(root.video()->boxCollection()->liveBoxID());
        ASSERT_NE(scene, nullptr);
        layer = scene->createLayer();
        ASSERT_TRUE(layer);
        id = facades.layers().order(scene->id()).value(scene->layers().indexOf(layer));
        ASSERT_NE(id, 0);
    }

    core::facade::Layers& layers() { return facades.layers(); }

    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::video::box::IBox* scene = nullptr;
    LayerPtr layer;
    int id = 0;
};

// The mode steps off, playlist, item and back; a change made on the player comes as a signal with the layer's ID.
TEST_F(LayersMovieFacade, TheLoopingModeStepsAndIsReported)
{
    QSignalSpy reported(&layers(), &core::facade::Layers::loopingModeChanged);
    layer->player()->setLoopingMode(IPlayer::Off);
    EXPECT_EQ(layers().loopingMode(id), 0);
    for (int const expected : {1, 2, 0, 1}) {
        ASSERT_TRUE(layers().stepLoopingMode(id));
        EXPECT_EQ(layers().loopingMode(id), expected);
        EXPECT_EQ(int(layer->player()->loopingMode()), expected);
    }
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last().at(0).toInt(), id);
    EXPECT_EQ(reported.last().at(1).toInt(), 1);
}

// The volume goes to the player kept to 0 to 1, and its changes come back with the layer's ID.
TEST_F(LayersMovieFacade, TheVolumeIsKeptInRangeAndReported)
{
    QSignalSpy reported(&layers(), &core::facade::Layers::volumeChanged);
    struct Case
    {
        double set;
        double read;
    };
    for (Case const c : {Case{0.25, 0.25}, Case{1.5, 1.0}, Case{-0.5, 0.0}, Case{0.75, 0.75}}) {
        ASSERT_TRUE(layers().setVolume(id, c.set));
        EXPECT_NEAR(layers().volume(id).value_or(-1), c.read, 1e-6) << c.set;
        EXPECT_NEAR(layer->player()->volume(), c.read, 1e-6) << c.set;
    }
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last().at(0).toInt(), id);
    EXPECT_NEAR(reported.last().at(1).toDouble(), 0.75, 1e-6);
}

// A file that is no movie fails; a colour does not, and a layer showing nothing has no failed source.
TEST_F(LayersMovieFacade, ASourceThatFailedIsTold)
{
    EXPECT_FALSE(layers().activeSourceFailed(id)) << "nothing shown";
    QTemporaryDir folder;
    QString const broken = folder.filePath(QStringLiteral("broken.mp4"));
    ASSERT_TRUE(test_support::writeFile(broken, test_support::randomBytes(2048)));
    core::video::player::Player& player = *layer->player();
    auto const movie = QSharedPointer<core::video::source::info::MovieInfo>::create(broken);
    ASSERT_TRUE(test_support::showSource(
        player, movie, [&] { return player.currentSource() && player.currentSource()->info() == movie; }, 40,
        std::chrono::milliseconds(20)));
    EXPECT_TRUE(layers().activeSourceFailed(id));
    auto const colour = QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::green));
    ASSERT_TRUE(test_support::showSource(
        player, colour, [&] { return player.currentSource() && player.currentSource()->info() == colour; }, 20));
    EXPECT_FALSE(layers().activeSourceFailed(id));
}

// Once the engine lets the layer go its ID answers nothing and every command is refused.
TEST_F(LayersMovieFacade, ALayerGoneIsRefused)
{
    scene->removeLayer(layer);
    layer.reset();
    EXPECT_FALSE(layers().loopingMode(id));
    EXPECT_FALSE(layers().stepLoopingMode(id));
    EXPECT_FALSE(layers().volume(id));
    EXPECT_FALSE(layers().setVolume(id, 0.5));
    EXPECT_FALSE(layers().activeSourceFailed(id));
    EXPECT_FALSE(layers().loopingMode(0));
}

} // namespace
