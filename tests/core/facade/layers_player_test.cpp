// What the video player settings reach of a layer through the layers' facade, over a real engine root: whether it is
// a playlist layer, its player's shuffle, their reports with the layer's ID, and a layer gone refused.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

class LayersPlayerFacade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = root.video()->boxCollection()->boxByID(root.video()->boxCollection()->liveBoxID());
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->setPipMode(core::video::pip::FreePip));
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

// The layer's mode is read and switched through the facade, and each change, wherever it is made, is reported at
// once with the layer's ID; an unchanged mode is not reported.
TEST_F(LayersPlayerFacade, ThePlaylistModeIsReadSwitchedAndReported)
{
    layer->setAsPlaylist(false);
    QSignalSpy reported(&layers(), &core::facade::Layers::playlistModeChanged);
    EXPECT_EQ(layers().isPlaylistLayer(id), std::optional<bool>(false));

    ASSERT_TRUE(layers().setAsPlaylist(id, true));
    EXPECT_TRUE(layer->isPlaylist());
    EXPECT_EQ(layers().isPlaylistLayer(id), std::optional<bool>(true));
    ASSERT_EQ(reported.count(), 1) << "reported before the call returns";
    EXPECT_EQ(reported.at(0).at(0).toInt(), id);
    EXPECT_TRUE(reported.at(0).at(1).toBool());

    ASSERT_TRUE(layers().setAsPlaylist(id, true));
    EXPECT_EQ(reported.count(), 1) << "no change, no report";

    layer->setAsPlaylist(false);
    ASSERT_EQ(reported.count(), 2) << "a change made on the layer itself";
    EXPECT_FALSE(reported.at(1).at(1).toBool());
}

// Shuffle goes to the player, and the player's changes come back with the layer's ID.
TEST_F(LayersPlayerFacade, ShuffleIsSwitchedAndReported)
{
    layer->player()->disableShuffle();
    QSignalSpy reported(&layers(), &core::facade::Layers::shuffleChanged);
    ASSERT_TRUE(layers().setShuffled(id, true));
    EXPECT_TRUE(layer->player()->shuffle());
    EXPECT_TRUE(layers().isShuffled(id));
    ASSERT_TRUE(!reported.isEmpty() || reported.wait(2000));
    EXPECT_EQ(reported.last().at(0).toInt(), id);
    EXPECT_TRUE(reported.last().at(1).toBool());

    layer->player()->disableShuffle();
    ASSERT_TRUE(reported.count() >= 2 || reported.wait(2000));
    EXPECT_FALSE(reported.last().at(1).toBool());
    EXPECT_FALSE(layers().isShuffled(id));
}

// A layer gone answers nothing and takes no command.
TEST_F(LayersPlayerFacade, ALayerGoneIsRefused)
{
    scene->removeLayer(layer);
    layer.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(layers().layer(id)) << "the layer is still held";
    EXPECT_EQ(layers().isPlaylistLayer(id), std::nullopt);
    EXPECT_FALSE(layers().setShuffled(id, true));
    EXPECT_EQ(layers().isPlaylistLayer(0), std::nullopt);
    EXPECT_FALSE(layers().setShuffled(0, true));
}

} // namespace
