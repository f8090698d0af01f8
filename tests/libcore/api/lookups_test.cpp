// The lookups that turn a request's preset index and layer number into a box and a layer, on a real engine root.

#include "libcore/api/lookups.h"
#include "libcore/api/results/general_result.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

// Checks how getVideoBox, checkLayerNumber and getVideoBoxLayer answer for good, bad and missing
// input. One engine root serves the whole suite, so what a test does to the boxes outlasts it, and
// each test first calls firstBoxWithLayers to bring slot 0 to a known layer count. Failures are
// read from the error text the lookup fills in, next to its null result.
VZ_USE_TEST_MAIN(gui_application);

namespace lookups_test {

using core::video::box::IBox;

class Lookups : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, and the teardown once after the last, so the
    // root outlives each fixture object.
    static void SetUpTestSuite() { s_root = new test_support::Root; }
    static void TearDownTestSuite()
    {
        delete s_root;
        s_root = nullptr;
    }

    core::Core* engine() const { return s_root->root.get(); }
    core::video::box::ICollection* collection() const { return s_root->video()->boxCollection(); }

    // The first preset, brought to free layout with exactly `layers` layers.
    IBox* firstBoxWithLayers(int layers)
    {
        auto* const boxes = collection();
        // Slot 0 is filled only when empty; otherwise the existing box is reused and adjusted.
        if (!boxes->boxAtIndex(0))
            boxes->createBoxAtIndex(0);
        IBox* const box = boxes->boxAtIndex(0);
        EXPECT_NE(box, nullptr);
        if (!box)
            return nullptr;
        box->setPipMode(core::video::pip::FreePip);
        // The count asked for must be at least 1: a box keeps the one layer its layout needs, so
        // this loop would not end for 0.
        while (box->layerCount() > layers)
            box->removeLayer(box->layers().back());
        while (box->layerCount() < layers)
            box->createLayer();
        EXPECT_EQ(box->layerCount(), layers);
        return box;
    }

    static test_support::Root* s_root;
};

test_support::Root* Lookups::s_root = nullptr;

TEST_F(Lookups, PresetIndexFindsSlotsAndTheGlobalBox)
{
    IBox* const first = firstBoxWithLayers(1);
    QString error;
    EXPECT_EQ(core::api::getVideoBox(engine(), 0, error), first);
    EXPECT_TRUE(error.isEmpty());

    IBox* const global = collection()->globalBox();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(core::api::getVideoBox(engine(), -1, error), global);
    EXPECT_TRUE(error.isEmpty()) << "a lookup that succeeds leaves the error alone";
}

TEST_F(Lookups, MissingPresetsAndAMissingEngineAreReported)
{
    // Makes sure slot 0 is filled, so the null engine case fails for want of an engine and not of
    // a box.
    firstBoxWithLayers(1);
    struct Case
    {
        char const* what;
        core::Core* engine;
        std::int32_t index;
        char const* error;
    };
    Case const cases[] = {
        {"first empty slot", engine(), std::int32_t(collection()->count()), core::api::errors::kBadBoxIndex},
        {"past the last slot", engine(), 200, core::api::errors::kBadBoxIndex},
        {"other negative index", engine(), -2, core::api::errors::kBadBoxIndex},
        {"no engine root", nullptr, 0, core::api::errors::kInternalError},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new string for each case, so text from the previous one cannot satisfy the check.
        QString error;
        EXPECT_EQ(core::api::getVideoBox(c.engine, c.index, error), nullptr);
        EXPECT_EQ(error, QString::fromLatin1(c.error));
    }
}

TEST_F(Lookups, LayerNumbersAreCheckedAgainstTheLayerCount)
{
    IBox* const box = firstBoxWithLayers(1);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(core::api::checkLayerNumber(box, 0));
    EXPECT_FALSE(core::api::checkLayerNumber(box, 1)) << "the count itself is one past the last layer";
    EXPECT_FALSE(core::api::checkLayerNumber(box, -1));
}

TEST_F(Lookups, LayerNumberPicksTheLayerInListOrderOrTheActiveOnePastTheEnd)
{
    IBox* const box = firstBoxWithLayers(3);
    ASSERT_NE(box, nullptr);
    auto const layers = box->layers();
    QString error;
    for (int number = 0; number < layers.size(); ++number)
        EXPECT_EQ(core::api::getVideoBoxLayer(box, number, error), layers.at(number)) << number;
    // With three layers, number 3 gives the active layer and no error. Code that must refuse such
    // a number has to ask checkLayerNumber first.
    EXPECT_EQ(core::api::getVideoBoxLayer(box, 3, error), box->activeLayer());
    EXPECT_TRUE(error.isEmpty());

    EXPECT_TRUE(core::api::getVideoBoxLayer(nullptr, 0, error).isNull());
    EXPECT_EQ(error, QString::fromLatin1(core::api::errors::kBadBoxIndex));
}

} // namespace lookups_test
