// A layer moved through the layers' facade while the settings store is slow (every write waits about half a second
// for the disk): the engine root's video thread, which draws the layer under the layer's lock, keeps its frame rate,
// since the layer's setters the facade calls store the value after that lock is released.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/source.h"
#include "tests/libcore/video/core_test_support.h"
#include "tests/support/engine_root.h"
#include "tests/support/player_source.h"
#include "tests/support/store_hold_back.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QRectF>
#include <QSharedPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

// Moves a layer fifty times while writes to the settings file are held up, and measures the gaps
// between the frames that reach a registered renderer. SetUp needs frames to be flowing before the
// hold-back starts, so that start-up is not measured. The test thread waits for a new frame after
// each move, while the renderer's log keeps the arrival times that are judged afterwards.
VZ_USE_TEST_MAIN(gui_application);

namespace {

using namespace std::chrono_literals;
using core::facade::LayerTransformInfo;
using video_core_test::waitFor;

// At a frame period of 33 ms one held write spans about 15 frames, so a video thread waiting for
// it would be plain to see.
constexpr std::chrono::milliseconds kSlowWrite = 500ms;

class FacadeSlowStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core::video::ICore* const video = root.video();
        ASSERT_NE(video, nullptr);
        video->registerRenderer(&renderer);
        core::video::box::ICollection* const collection = video->boxCollection();
        ASSERT_NE(collection, nullptr);
        core::video::box::IBox* const box = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(box->layers().isEmpty());
        // The concrete class is needed for getValue, which reads the stored geometry at the end.
        layer = box->layers().front().dynamicCast<core::video::layer::Layer>();
        ASSERT_TRUE(layer);
        // A locked layer would ignore the moves.
        layer->setLock(false);
        layer->setGeometry(QRectF(0, 0, 0.5, 0.5));
        core::video::player::Player& player = *layer->player();
        auto const shown = [&] {
            auto const source = player.currentSource();
            return source && source->type() == core::video::source::info::Type::Blank;
        };
        ASSERT_TRUE(test_support::showSource(
            player, QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::darkGreen)), shown, 20));
        id = facades.layers().order(box->id()).value(0);
        ASSERT_GT(id, 0);
        std::size_t const settled = renderer.log.count();
        ASSERT_TRUE(waitFor([&] { return renderer.log.count() > settled + 10; }, 5000)) << "the video thread stands";
        // Whole milliseconds: 30 frames a second give 33. The maximum with 1 avoids a division by
        // zero.
        periodMs = 1000 / std::max<std::int64_t>(1, video->fps());
    }

    void TearDown() override
    {
        // The hold-back ends first, so the rest of the teardown is not slowed, also when a test
        // stopped early.
        holdBack.reset();
        // The renderer member is destroyed before root, so the engine has to let go of it here.
        if (root.video())
            root.video()->deleteRenderer(&renderer);
        layer.reset();
    }

    void nextFrame()
    {
        std::size_t const now = renderer.log.count();
        EXPECT_TRUE(waitFor([&] { return renderer.log.count() > now; }, 5000)) << "no frame";
    }

    test_support::Root root;
    core::facade::Facades facades{*root.root};
    video_core_test::Renderer renderer;
    QSharedPointer<core::video::layer::Layer> layer;
    std::unique_ptr<test_support::StoreHoldBack> holdBack;
    int id = 0;
    std::int64_t periodMs = 33;
};

// Fifty moves, a transform and a geometry by turns, one a frame as a drag makes them, each stored while the disk is
// slow.
TEST_F(FacadeSlowStore, TheVideoThreadKeepsItsRateWhileTheLayerIsMoved)
{
    holdBack = std::make_unique<test_support::StoreHoldBack>(core::misc::settingsPath().toStdString(), kSlowWrite);
    std::int64_t const start = renderer.log.now();
    for (int i = 0; i < 50; ++i) {
        // Index 49 is odd, so the last move is a geometry, the one checked at the end.
        if (i % 2 == 0) {
            LayerTransformInfo transform;
            transform.scale = 1.0f + float(i) / 50.0f;
            transform.position = QPointF(0.01 * i, 0.5);
            ASSERT_TRUE(facades.layers().setTransform(id, transform));
        } else {
            ASSERT_TRUE(facades.layers().setGeometry(id, QRectF(0.005 * i, 0.1, 0.5, 0.5)));
        }
        nextFrame();
    }
    std::int64_t const end = renderer.log.now();
    // At least 5000 ms must pass. Fifty frames at 33 ms take about 1650, so a shorter run means
    // the writes were not slowed.
    EXPECT_GE(end - start, (kSlowWrite * 10).count()) << "the store did not hold the writes up";
    EXPECT_GT(holdBack->holds(), 0);
    holdBack.reset();

    std::int64_t previous = start;
    std::int64_t longest = 0;
    // Arrivals and start come from the same log's clock. The first gap is counted from start.
    for (auto const& delivery : renderer.log.deliveries()) {
        if (delivery.arrival < start)
            continue;
        if (delivery.arrival > end)
            break;
        longest = std::max(longest, delivery.arrival - previous);
        previous = delivery.arrival;
    }
    // The stretch from the last frame to the end counts too, or a thread that stopped there would
    // go unnoticed.
    longest = std::max(longest, end - previous);
    EXPECT_LE(longest, 2 * periodMs) << "a frame came " << longest << " ms after the one before";
    EXPECT_EQ(layer->geometry(), QRectF(0.005 * 49, 0.1, 0.5, 0.5));
    EXPECT_EQ(layer->getValue("geometry").toRectF(), QRectF(0.005 * 49, 0.1, 0.5, 0.5));
}

} // namespace
