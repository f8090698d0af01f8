/*
 * Checks the counting of sources over a whole collection, first empty, then with known sources
 * spread over the live box, a second box with several layers and the global box. The counters
 * receive the engine object of the loaded collection and reach the boxes through it. The expected
 * totals follow from the pushes, so a push added or dropped changes them.
 */
#include "libcore/video/box/count_sources.h"

#include "libcore/video/box/collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::video::box::countActiveSourcesWithType;
using core::video::box::countSources;
using core::video::box::IBox;
using core::video::source::info::BlankInfo;
using core::video::source::info::Info;
using core::video::source::info::PocketStageInfo;
using core::video::source::info::Type;

// Returns void because the fatal assertions need it; a failed one leaves only this helper, and the
// test goes on to its counts.
void push(IBox::LayerPtr const& layer, QSharedPointer<Info> const& info)
{
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->player()->playlist()->pushSource(info));
}

TEST(CountSources, EveryBoxTheGlobalOneIncludedAndPhonesInErrorAreNotActive)
{
    collection_test::LoadedCollection loaded;
    auto& collection = loaded.collection;
    IBox* const live = collection.boxByID(collection.liveBoxID());
    IBox* const other = collection.boxByID(collection.createBoxAtIndex(1));
    IBox* const global = collection.globalBox();
    ASSERT_TRUE(live && other && global);
    EXPECT_EQ(countSources(&loaded.core), 0);

    push(live->activeLayer(), QSharedPointer<BlankInfo>::create(Qt::red));
    push(live->activeLayer(), QSharedPointer<BlankInfo>::create(Qt::blue));
    // A second layer of the other box, and an empty one in between.
    other->createLayer();
    auto const phones = other->createLayer();
    auto broken = QSharedPointer<PocketStageInfo>::create(QStringLiteral("Phone"), QStringLiteral("guid-1"), 2);
    broken->setError(true);
    push(phones, broken);
    push(phones, QSharedPointer<PocketStageInfo>::create(QStringLiteral("Tablet"), QStringLiteral("guid-2"), 2));
    push(global->createLayer(), QSharedPointer<BlankInfo>::create(Qt::green));

    // Two in the live box, two in `phones` and one in the global box make five; the phone in error
    // counts here but not among the active ones below.
    EXPECT_EQ(countSources(&loaded.core), 5);
    EXPECT_EQ(countActiveSourcesWithType(&loaded.core, Type::PocketStage), 1);
    EXPECT_EQ(countActiveSourcesWithType(&loaded.core, Type::Blank), 3);
    EXPECT_EQ(countActiveSourcesWithType(&loaded.core, Type::Movie), 0);

    box_test::TestCore withoutScenes;
    EXPECT_EQ(countSources(&withoutScenes), 0);
    EXPECT_EQ(countSources(nullptr), 0);
}

} // namespace
