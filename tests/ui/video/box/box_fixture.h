#pragma once

// The scene tile's tests on a real engine root and interface application object (the layouts' fixture): every test
// starts from the live scene alone, and the tiles it shows are top-level windows of a tile's size.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/eventually.h"
#include "tests/support/pointer.h"
#include "tests/ui/main/layouts/layouts_fixture.h"
#include "tests/ui/video/sound_layer.h"
#include "ui/helpers/dpi.h"
#include "ui/video/box.h"
#include "tests/support/ui_services.h"

#include <QTest>

#include <memory>
#include <vector>

namespace box_fixture {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

class BoxTest : public layouts_fixture::LayoutsTest
{
protected:
    void SetUp() override
    {
        LayoutsTest::SetUp();
        for (int const id : collection()->allBoxIDs()) {
            if (id >= 0)
                collection()->removeBoxByID(id);
        }
        collection()->editBoxWithID(collection()->liveBoxID());
        settle();
    }

    void TearDown() override
    {
        test_support::moveCursorAway();
        tiles.clear();
        LayoutsTest::TearDown();
    }

    // The scene in the slot, made when missing with those before it: the slots stay without gaps.
    core::video::box::IBox* sceneAt(int slot) const
    {
        for (int i = 0; i <= slot; ++i) {
            if (collection()->idAtIndex(std::size_t(i)) < 0)
                collection()->createBoxAtIndex(std::size_t(i));
        }
        return collection()->boxAtIndex(std::size_t(slot));
    }

    // The scene of an ID the tile's parts name, null for -1.
    core::video::box::IBox* sceneOf(int id) const { return id >= 0 ? collection()->boxByID(id) : nullptr; }

    // The layers' facade's ID of one of the scene's layers: the facade lists them in the scene's own order.
    int layerID(core::video::box::IBox* scene, LayerPtr const& layer) const
    {
        QList<int> const ids = core()->layers().order(scene->id());
        int const at = scene->layers().indexOf(layer);
        return at >= 0 && at < ids.size() ? ids.at(at) : 0;
    }

    // A tile of the slot, shown as a window of its own at a tile's size.
    ui::video::Box* showTile(int slot, QPoint at = QPoint(300, 200))
    {
        tiles.push_back(std::make_unique<ui::video::Box>(slot, core(), services(), nullptr));
        ui::video::Box* const tile = tiles.back().get();
        tile->setGeometry(QRect(at, ui::helpers::considerDpi(QSize(213, 120))));
        tile->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tile));
        settle(50);
        return tile;
    }

    // A layer whose playlist holds two movies: a player with more than one item counts as having sound by what
    // its items may carry, before any of them is opened.
    static LayerPtr addSoundLayer(core::video::box::IBox* box) { return test_support::addSoundLayer(box); }

    static void hover(QWidget* tile) { test_support::moveCursorTo(tile); }

    static bool shown(QWidget* widget) { return widget && widget->isVisible(); }

    std::vector<std::unique_ptr<ui::video::Box>> tiles;
};

} // namespace box_fixture
