#pragma once

// The playlist settings page and dialog over the layers of a real engine root, driven by pointer and keyboard.

#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/transition/transition.h"
#include "tests/ui/dialogs/trans/trans_fixture.h"
#include "tests/ui/facaded_root.h"
#include "ui/controls/line_edit/line_edit.h"

namespace playlist_test {

using namespace trans_test;
using Seconds = core::video::player::PlayList::Seconds;

class PlaylistTest : public TransTest
{
protected:
    void SetUp() override
    {
        TransTest::SetUp();
        startEngine();
    }

    void TearDown() override
    {
        stopEngine();
        TransTest::TearDown();
    }

    void startEngine()
    {
        root = std::make_unique<test_support::FacadedRoot>();
        auto* const collection = root->video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        if (collection->count() < 3) {
            ASSERT_GT(collection->createBoxAtIndex(1), 0);
        }
    }

    void stopEngine() { root.reset(); }

    // The first layer of the scene in that slot, made when the scene has none.
    QSharedPointer<core::video::layer::ILayer> layer(std::size_t slot = 0) const
    {
        core::video::box::IBox* const box = root->video()->boxCollection()->boxAtIndex(slot);
        if (!box)
            return nullptr;
        auto const layers = box->layers();
        return layers.empty() ? box->createLayer() : layers.front();
    }

    core::video::player::Player* player(std::size_t slot = 0) const
    {
        auto const found = layer(slot);
        return found ? found->player() : nullptr;
    }

    core::facade::Layers* layers() const { return &root->facades.layers(); }

    // The layers facade's ID of layer(slot): the facade lists a scene's layers in the scene's own order.
    int layerId(std::size_t slot = 0) const
    {
        auto const found = layer(slot);
        core::video::box::IBox* const box = root->video()->boxCollection()->boxAtIndex(slot);
        int const at = box && found ? box->layers().indexOf(found) : -1;
        return at >= 0 ? layers()->order(box->id()).value(at, 0) : 0;
    }

    static QString placeholder(ui::controls::ComboBox* box)
    {
        return box->findChild<ui::controls::LineEdit*>()->placeholderText();
    }

    std::unique_ptr<test_support::FacadedRoot> root;
};

} // namespace playlist_test
