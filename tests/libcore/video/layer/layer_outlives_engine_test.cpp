// A layer the interface still holds when the engine root goes (a properties panel or a queued slot keeps its
// shared pointer) is released afterwards: its player's source pool must not reach the engine it was made with.

#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/engine_root.h"
#include "tests/support/player_source.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QSharedPointer>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

// The layers the test keeps, each in its own state when the root goes.
enum class Kept
{
    // The scene's layer as the first start made it.
    AsMade,
    // Showing a source of its own, which the pool releases last.
    ShowingASource,
    // Made by the interface after the start, never shown.
    Added,
};

class LayerOutlivesEngine : public ::testing::TestWithParam<Kept>
{
};

TEST_P(LayerOutlivesEngine, ReleasedAfterTheRootWithoutReachingIt)
{
    auto root = std::make_unique<test_support::Root>();
    core::video::box::ICollection* const collection = root->video()->boxCollection();
    ASSERT_NE(collection, nullptr);
    core::video::box::IBox* const box = collection->boxByID(collection->liveBoxID());
    ASSERT_NE(box, nullptr);

    LayerPtr kept;
    switch (GetParam()) {
    case Kept::AsMade:
        ASSERT_FALSE(box->layers().isEmpty());
        kept = box->layers().front();
        break;
    case Kept::ShowingASource: {
        ASSERT_FALSE(box->layers().isEmpty());
        kept = box->layers().front();
        core::video::player::Player& player = *kept->player();
        auto const shown = [&] {
            auto const source = player.currentSource();
            return source && source->type() == core::video::source::info::Type::Blank;
        };
        ASSERT_TRUE(test_support::showSource(
            player, QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::red)), shown, 20));
        break;
    }
    case Kept::Added:
        kept = box->createLayer();
        break;
    }
    ASSERT_TRUE(kept);

    root.reset();
    // The last reference: the layer, its player and the player's pool go now, after the engine.
    kept.reset();
    SUCCEED();
}

INSTANTIATE_TEST_SUITE_P(States, LayerOutlivesEngine,
                         ::testing::Values(Kept::AsMade, Kept::ShowingASource, Kept::Added),
                         [](::testing::TestParamInfo<Kept> const& info) {
                             switch (info.param) {
                             case Kept::AsMade:
                                 return "AsMade";
                             case Kept::ShowingASource:
                                 return "ShowingASource";
                             case Kept::Added:
                                 return "Added";
                             }
                             return "Unknown";
                         });

} // namespace
