// A layer changed from the interface thread while the settings store is slow (every write waits about half a
// second for the disk): the engine's video thread, which draws the layer under its mutex, keeps its frame rate. The
// store is written after the layer's mutex is released, and a native-size fit the video thread makes is stored by
// the interface thread.

#include "libcore/misc/storage_location.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/layer_transform.h"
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
        core::video::box::IBox* const box = collection->boxByID(collection->liveBoxID());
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

} // namespace
