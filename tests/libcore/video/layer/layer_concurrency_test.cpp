/*
 * Runs writers and readers of one layer on separate threads and checks that no value comes out
 * torn, that the final state is right and that nothing deadlocks. Each test starts its threads
 * with std::async, lets an atomic flag or counter tell the reading loop when the writers are done,
 * and hands the futures to finishWithin. Values that depend on all the writes are checked only
 * after that call, when the threads have ended.
 */
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/palette.h"
#include "tests/libcore/video/layer/layer_test_support.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

VZ_USE_TEST_MAIN(core_application);

using core::video::LayerTransform;
using core::video::Palette;
using core::video::layer::Layer;
using layer_test::giveSource;
using layer_test::TestCore;

namespace {

// All fields must match the same candidate: a rotation from a with a scale from b equals neither,
// which is how a half-written transform shows up.
bool isTransformOneOf(LayerTransform const& t, LayerTransform const& a, LayerTransform const& b)
{
    auto same = [&t](LayerTransform const& o) {
        return t.rotation == o.rotation && t.flipVertical == o.flipVertical && t.flipHorizontal == o.flipHorizontal &&
               t.scale == o.scale && t.position == o.position && t.scaleBehavior == o.scaleBehavior;
    };
    return same(a) || same(b);
}

// Ends the process when the work does not finish in time: a deadlock must fail the test, not hang it.
void finishWithin(std::chrono::seconds limit, std::vector<std::future<void>>& work)
{
    // One deadline serves all the futures, so the limit bounds the whole wait and not each
    // thread's.
    auto const deadline = std::chrono::steady_clock::now() + limit;
    for (auto& f : work) {
        if (f.wait_until(deadline) != std::future_status::ready) {
            ADD_FAILURE() << "the threads did not finish: deadlock";
            std::fflush(stdout);
            // Returning would hang, since the destructor of a std::async future waits for its
            // thread. _Exit runs no destructors and need not flush, hence the fflush before it.
            std::_Exit(1);
        }
        // Rethrows here whatever exception the thread ended with.
        f.get();
    }
}

TEST(LayerThreads, ReadersNeverSeeAHalfWrittenTransformOrPalette)
{
    TestCore core;
    Layer layer(&core, false);
    LayerTransform a;
    LayerTransform b;
    b.rotation = core::video::Rotation::Rotate270;
    b.flipVertical = b.flipHorizontal = true;
    b.scale = 3.5f;
    b.position = QPointF(0.1, 0.9);
    b.scaleBehavior = core::video::ScaleBehavior::Stretch;
    Palette p;
    Palette q;
    q.grayscale = true;
    q.brightness = q.contrast = q.saturation = 200;
    q.redIntensity = q.greenIntensity = q.blueIntensity = -200;

    std::atomic<bool> done{false};
    // Declared after all that the threads capture by reference: it is destroyed first and waits
    // for them, so the layer and the flag outlive their users.
    std::vector<std::future<void>> work;
    // The video thread's side: the transform and palette written over and over.
    work.push_back(std::async(std::launch::async, [&] {
        // Round 0 writes b and q, round 299 a and p. The reader may run before round 0, so a new
        // layer must already hold the default values, which a and p have.
        for (int i = 0; i < 300; ++i) {
            layer.setLayerTransform(i % 2 ? a : b);
            layer.setPalette(i % 2 ? p : q);
        }
        done = true;
    }));
    work.push_back(std::async(std::launch::async, [&] {
        int torn = 0;
        while (!done) {
            if (!isTransformOneOf(layer.layerTransform(), a, b))
                ++torn;
            // Read once into a copy: with two calls, a write in between could make an intact q
            // fail the first comparison and an intact p the second.
            Palette const read = layer.palette();
            if (read != p && read != q)
                ++torn;
        }
        EXPECT_EQ(torn, 0);
    }));
    finishWithin(std::chrono::seconds(40), work);
}

TEST(LayerThreads, AutomaticFitBesideTheUserInterface)
{
    core::settings::globalSettings()->video()->enableSourceNativeSize(true);
    TestCore core;
    Layer layer(&core, false);
    giveSource(layer, QSize(1280, 720));
    LayerTransform zoomed;
    zoomed.scale = 2.0f;

    std::atomic<bool> done{false};
    std::vector<std::future<void>> work;
    // The video thread: draws that report sizes, the first of which fits the new source, and explicit fits.
    work.push_back(std::async(std::launch::async, [&] {
        for (int i = 0; i < 200; ++i) {
            // The second size alternates between half and full, so fits also run right after a
            // report of 640 x 360.
            layer.trackNativeSize(QSizeF(1280, 720), i % 2 ? QSizeF(1280, 720) : QSizeF(640, 360));
            if (i % 10 == 0)
                layer.fitToNativeSize();
        }
        done = true;
    }));
    // The UI thread's readers and writers of the same values.
    work.push_back(std::async(std::launch::async, [&] {
        while (!done) {
            LayerTransform const t = layer.layerTransform();
            // The default is what the first pass may find; zoomed is what this thread itself
            // writes below.
            EXPECT_TRUE(isTransformOneOf(t, LayerTransform(), zoomed));
            QRectF const g = layer.geometry();
            EXPECT_TRUE(g.width() >= 0 && g.height() >= 0);
            layer.setLayerTransform(zoomed);
            // Called only to run beside the fits; nothing checks what they return.
            layer.isNativeSize();
            layer.showNativeSizeWarning();
            layer.correctGeometryWithAspectRatio(QRectF(0, 0, 0.5, 0.5), core::video::mouse::Portion::Right);
        }
    }));
    finishWithin(std::chrono::seconds(40), work);
    EXPECT_NEAR(layer.geometry().width(), 1280.0 / 1920, 1e-9);
}

TEST(LayerThreads, SwapsOfOnePairFromBothSidesDoNotDeadlock)
{
    TestCore core;
    Layer a(&core, false);
    Layer b(&core, false);
    QRectF const first(0, 0, 0.5, 0.5);
    QRectF const second(0.5, 0.5, 0.25, 0.25);
    a.setGeometry(first);
    b.setGeometry(second);

    // A count and not a flag, as there are two writers: the reader goes on until the slower one is
    // done.
    std::atomic<int> running{2};
    std::vector<std::future<void>> work;
    work.push_back(std::async(std::launch::async, [&] {
        for (int i = 0; i < 200; ++i)
            a.swapGeometry(b);
        --running;
    }));
    work.push_back(std::async(std::launch::async, [&] {
        // One swap more than the other thread makes the total odd. After an even total the pair
        // would look as if no swap had happened.
        for (int i = 0; i < 201; ++i)
            b.swapGeometry(a);
        --running;
    }));
    // A reader of both, as the video thread's drawing is.
    work.push_back(std::async(std::launch::async, [&] {
        while (running > 0) {
            QRectF const g = a.geometry();
            // The rectangles differ in position and size, so the position of one with the size of
            // the other equals neither.
            EXPECT_TRUE(g == first || g == second);
        }
    }));
    finishWithin(std::chrono::seconds(40), work);

    // 401 swaps: the pair ends exchanged, and the store holds what the layers hold.
    EXPECT_EQ(a.geometry(), second);
    EXPECT_EQ(b.geometry(), first);
    EXPECT_EQ(test_support::StoredVariants(a.ID()).stored("geometry"), QVariant(second));
    EXPECT_EQ(test_support::StoredVariants(b.ID()).stored("geometry"), QVariant(first));
}

} // namespace
