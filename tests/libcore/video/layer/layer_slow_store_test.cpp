// A layer changed from the interface thread while the settings store is slow (every write waits about half a
// second for the disk): the engine's video thread, which draws the layer under its mutex, keeps its frame rate. The
// store is written after the layer's mutex is released, and a native-size fit the video thread makes is stored by
// the interface thread. Likewise for a change of the scene's layout and a clear of the scene: the store is written
// after the lock of the scene's layer set is released, which the video thread takes to draw the scene.

#include "libcore/misc/storage_location.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/box.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/pip/type.h"
#include "tests/libcore/video/core_test_support.h"
#include "tests/libcore/video/layer/layer_draw_support.h"
#include "tests/support/store_hold_back.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSharedPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::video::LayerTransform;
using core::video::layer::Layer;
using video_core_test::waitFor;
using namespace std::chrono_literals;

constexpr int kFps = 30;
constexpr std::int64_t kPeriodMs = 1000 / kFps;
constexpr std::chrono::milliseconds kSlowWrite = 500ms;

// The engine composing its scenes at 30 frames a second, its live scene's two layers showing a picture each, and
// the consumer that counts the frames.
class SlowStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.settings.video()->setFps(kFps);
        engine.sender.registerStealer(&consumer);
        engine.init();
        ASSERT_TRUE(waitFor([this] { return consumer.log.count() > 0; }, 5000)) << "no frame reached the consumer";
        core::video::box::ICollection* const collection = engine.core->boxCollection();
        ASSERT_NE(collection, nullptr);
        box = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(box, nullptr);
        while (box->layerCount() < 2)
            box->createLayer();
        first = box->layers().at(0).dynamicCast<Layer>();
        second = box->layers().at(1).dynamicCast<Layer>();
        ASSERT_TRUE(first && second);
        // The first start locks the scene's first layer.
        first->setLock(false);
        second->setLock(false);
        first->setGeometry(QRectF(0, 0, 0.5, 0.5));
        second->setGeometry(QRectF(0.5, 0.5, 0.5, 0.5));
        QImage picture(kPicture, QImage::Format_ARGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_NO_FATAL_FAILURE(layer_draw_support::showPicture(*first, picture, pictures));
        picture.fill(Qt::darkMagenta);
        ASSERT_NO_FATAL_FAILURE(layer_draw_support::showPicture(*second, picture, pictures));
        // Both layers drawn, and the thread settled after the start.
        std::size_t const settled = consumer.log.count();
        ASSERT_TRUE(waitFor([&] { return consumer.log.count() > settled + 10; }, 5000));
    }

    void TearDown() override
    {
        holdBack.reset();
        box = nullptr;
        first.reset();
        second.reset();
        engine.core.reset();
        engine.sender.unregisterStealer(&consumer);
        core::settings::globalSettings()->video()->enableSourceNativeSize(false);
    }

    // The interface thread's changes come one a frame, as a drag's do: the hold-back then holds each write up.
    void nextFrame()
    {
        std::size_t const now = consumer.log.count();
        EXPECT_TRUE(waitFor([&] { return consumer.log.count() > now; }, 5000)) << "no frame";
    }

    void slowDown() { holdBack = std::make_unique<test_support::StoreHoldBack>(storePath(), kSlowWrite); }

    static std::string storePath() { return core::misc::settingsPath().toStdString(); }

    // Runs the interface thread's work with the store slow, and then the longest time between two frames that
    // reached the consumer meanwhile; fails when the work ran too quickly for the store to have held it up.
    std::int64_t longestGapWhile(std::function<void()> const& work, std::chrono::milliseconds leastTime)
    {
        slowDown();
        std::int64_t const start = consumer.log.now();
        work();
        std::int64_t const end = consumer.log.now();
        EXPECT_GE(end - start, leastTime.count()) << "the store did not hold the writes up";
        EXPECT_GT(holdBack->holds(), 0);
        holdBack.reset();
        std::vector<video_core_test::Delivery> const all = consumer.log.deliveries();
        std::int64_t previous = start;
        std::int64_t longest = 0;
        for (auto const& delivery : all) {
            if (delivery.arrival < start)
                continue;
            if (delivery.arrival > end)
                break;
            longest = std::max(longest, delivery.arrival - previous);
            previous = delivery.arrival;
        }
        return std::max(longest, end - previous);
    }

    static QSize const kPicture;

    video_core_test::Engine engine;
    video_core_test::FrameConsumer consumer;
    test_support::TempFolder pictures;
    core::video::box::IBox* box = nullptr;
    QSharedPointer<Layer> first;
    QSharedPointer<Layer> second;
    std::unique_ptr<test_support::StoreHoldBack> holdBack;
};

QSize const SlowStore::kPicture{320, 180};

class SlowStoreMoves : public SlowStore
{
};

// Fifty moves, a transform and a geometry by turns, each stored while the disk is slow.
TEST_F(SlowStoreMoves, TheVideoThreadKeepsItsRateWhileTheLayerIsMoved)
{
    std::int64_t const gap = longestGapWhile(
        [&] {
            for (int i = 0; i < 50; ++i) {
                if (i % 2 == 0) {
                    LayerTransform transform;
                    transform.scale = 1.0f + float(i) / 50.0f;
                    transform.position = QPointF(0.01 * i, 0.5);
                    first->setLayerTransform(transform);
                } else {
                    first->setGeometry(QRectF(0.005 * i, 0.1, 0.5, 0.5));
                }
                nextFrame();
            }
        },
        kSlowWrite * 10);
    EXPECT_LE(gap, 2 * kPeriodMs) << "a composed frame came " << gap << " ms after the one before";
    EXPECT_EQ(first->getValue("geometry").toRectF(), QRectF(0.005 * 49, 0.1, 0.5, 0.5));
}

// The other changes of the interface thread that store a value, and the video thread's own fit to a source's pixel
// size, each while the disk is slow.
enum class Change
{
    Lock,
    Swap,
    NativeSizeFit,
};

class SlowStoreChanges : public SlowStore, public ::testing::WithParamInterface<Change>
{
};

TEST_P(SlowStoreChanges, TheVideoThreadKeepsItsRate)
{
    core::settings::Video* const video = core::settings::globalSettings()->video();
    QSize const frame = engine.core->frameSize();
    QRectF const fitted(0, 0, qreal(kPicture.width()) / frame.width(), qreal(kPicture.height()) / frame.height());
    std::int64_t gap = 0;
    switch (GetParam()) {
    case Change::Lock:
        gap = longestGapWhile(
            [&] {
                for (int i = 0; i < 8; ++i) {
                    first->setLock(i % 2 == 0);
                    nextFrame();
                }
            },
            kSlowWrite * 3);
        EXPECT_FALSE(first->isLocked());
        EXPECT_FALSE(first->getValue("lock").toBool());
        break;
    case Change::Swap:
        gap = longestGapWhile(
            [&] {
                for (int i = 0; i < 6; ++i) {
                    first->swapGeometry(*second);
                    nextFrame();
                }
            },
            kSlowWrite * 3);
        EXPECT_EQ(first->getValue("geometry").toRectF(), QRectF(0, 0, 0.5, 0.5));
        EXPECT_EQ(second->getValue("geometry").toRectF(), QRectF(0.5, 0.5, 0.5, 0.5));
        break;
    case Change::NativeSizeFit:
        gap = longestGapWhile(
            [&] {
                for (int i = 0; i < 3; ++i) {
                    // Moved and locked by the user, then fitted by the video thread as if its source were new.
                    first->setGeometry(QRectF(0, 0, 0.5, 0.5));
                    first->setLock(true);
                    video->enableSourceNativeSize(false);
                    video->enableSourceNativeSize(true);
                    EXPECT_TRUE(waitFor([&] { return first->geometry() == fitted; }, 10000)) << "no fit";
                    EXPECT_FALSE(first->isLocked());
                }
                // The fit's values reach the store through the interface thread.
                EXPECT_TRUE(waitFor([&] { return first->getValue("geometry").toRectF() == fitted; }, 10000));
            },
            kSlowWrite * 3);
        EXPECT_FALSE(first->getValue("lock").toBool());
        break;
    }
    EXPECT_LE(gap, 2 * kPeriodMs) << "a composed frame came " << gap << " ms after the one before";
}

INSTANTIATE_TEST_SUITE_P(Kinds, SlowStoreChanges, ::testing::Values(Change::Lock, Change::Swap, Change::NativeSizeFit),
                         [](::testing::TestParamInfo<Change> const& info) {
                             switch (info.param) {
                             case Change::Lock:
                                 return "Lock";
                             case Change::Swap:
                                 return "Swap";
                             case Change::NativeSizeFit:
                                 return "NativeSizeFit";
                             }
                             return "Unknown";
                         });

// A change of the scene's layout stores the mode, the new layout, the layers' places by the new layout and the list
// of layers (new layers for a split mode, fewer for another); a clear stores the default mode, layout, count and
// places. Each while the disk is slow, every mode kind as a target and as a source; then the other changes of the
// scene's layer set that store its list or its layers' places.
enum class SetChange
{
    Mode,
    Clear,
    Reorder,
    DefaultPlaces,
    Remove,
};

struct LayoutChange
{
    char const* name;
    core::video::pip::Type from;
    core::video::pip::Type to; // the mode after the change
    SetChange change;
};

void PrintTo(LayoutChange const& change, std::ostream* os)
{
    *os << change.name;
}

class SlowStoreLayout : public SlowStore, public ::testing::WithParamInterface<LayoutChange>
{
};

TEST_P(SlowStoreLayout, TheVideoThreadKeepsItsRateAndTheStoreHoldsTheScene)
{
    LayoutChange const& c = GetParam();
    ASSERT_TRUE(box->setPipMode(c.from));
    nextFrame();
    std::int64_t const gap = longestGapWhile(
        [&] {
            switch (c.change) {
            case SetChange::Mode:
                EXPECT_TRUE(box->setPipMode(c.to));
                break;
            case SetChange::Clear:
                box->clear();
                break;
            case SetChange::Reorder:
                box->setLayersOrder({second, first});
                break;
            case SetChange::DefaultPlaces:
                box->setDefaultLayersGeometry();
                break;
            case SetChange::Remove:
                box->removeLayer(second);
                break;
            }
        },
        kSlowWrite);
    EXPECT_LE(gap, 2 * kPeriodMs) << "a composed frame came " << gap << " ms after the one before";
    ASSERT_EQ(box->pipMode(), c.to);

    // The scene read back from the store by a box of its own is the scene as it is now.
    core::video::box::Box readBack(engine.core.get(), false, false, nullptr, nullptr);
    readBack.load(box->id());
    EXPECT_EQ(readBack.pipMode(), c.to);
    auto const live = box->layers();
    auto const stored = readBack.layers();
    ASSERT_EQ(stored.size(), live.size());
    for (int i = 0; i < live.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[i]->geometry(), live[i]->geometry());
        EXPECT_EQ(stored[i]->isLocked(), live[i]->isLocked());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SlowStoreLayout,
    ::testing::Values(
        LayoutChange{"FreeToVertical", core::video::pip::FreePip, core::video::pip::VerticallySplitted,
                     SetChange::Mode},
        LayoutChange{"FreeToHorizontal", core::video::pip::FreePip, core::video::pip::HorizontallySplitted,
                     SetChange::Mode},
        LayoutChange{"FreeToCross", core::video::pip::FreePip, core::video::pip::CrossSplitted, SetChange::Mode},
        LayoutChange{"VerticalToFree", core::video::pip::VerticallySplitted, core::video::pip::FreePip,
                     SetChange::Mode},
        LayoutChange{"CrossToHorizontal", core::video::pip::CrossSplitted, core::video::pip::HorizontallySplitted,
                     SetChange::Mode},
        LayoutChange{"ClearFree", core::video::pip::FreePip, core::video::pip::FreePip, SetChange::Clear},
        LayoutChange{"ClearCross", core::video::pip::CrossSplitted, core::video::pip::FreePip, SetChange::Clear},
        LayoutChange{"ReorderFree", core::video::pip::FreePip, core::video::pip::FreePip, SetChange::Reorder},
        LayoutChange{"DefaultPlacesFree", core::video::pip::FreePip, core::video::pip::FreePip,
                     SetChange::DefaultPlaces},
        LayoutChange{"DefaultPlacesCross", core::video::pip::CrossSplitted, core::video::pip::CrossSplitted,
                     SetChange::DefaultPlaces},
        LayoutChange{"RemoveFree", core::video::pip::FreePip, core::video::pip::FreePip, SetChange::Remove}),
    [](::testing::TestParamInfo<LayoutChange> const& info) { return std::string(info.param.name); });

} // namespace
