#include "libcore/media/image_sample.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/pip/pip.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/libcore/video/pip/pip_test_support.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using core::video::pip::Pip;
using core::video::pip::Type;

namespace {

// The video thread draws and asks for visible layers, the audio thread pulls sound, while the UI thread adds,
// removes, reorders and swaps layers and switches modes: no reader sees a list in the middle of a change.
TEST(PipThreads, DrawingAndSoundDuringChanges)
{
    pip_test::TestCore core;
    core.m_frameSize = QSize(64, 36);
    Pip pip(&core, false, Type::FreePip);
    Pip other(&core, false, Type::FreePip);
    std::atomic<bool> stop{false};

    std::thread video([&] {
        core::video::render::CpuContext context;
        QImage picture(64, 36, QImage::Format_ARGB32);
        auto target = std::make_shared<core::media::ImageSample>(picture);
        while (!stop.load()) {
            pip.draw(nullptr, target, &context);
            (void)pip.hasVisibleLayers();
            (void)pip.count();
        }
    });
    std::thread sound([&] {
        std::vector<float> buffer(2 * 128);
        while (!stop.load()) {
            pip.readAudio(buffer.data(), 128);
            pip.skipAudio(128);
        }
    });

    Type const splits[] = {Type::CrossSplitted, Type::VerticallySplitted, Type::HorizontallySplitted};
    int refused = 0;
    // Each split mode four times, with one clear; every round writes layers to the store, slow under the checker.
    for (int round = 0; round < 12; ++round) {
        // No assertion may leave while the readers run.
        refused += pip.setPipMode(Type::FreePip) ? 0 : 1;
        while (pip.count() < 3 && pip.createLayer())
            ;
        auto const layers = pip.layers();
        pip.setLayersOrder({layers.back()});
        pip.swapLayers(pip.layers().back(), &other, other.layers().front());
        pip.removeLayer(pip.layers()[1]);
        pip.onTimerTick(10);
        refused += pip.setPipMode(splits[round % 3]) ? 0 : 1;
        if (round == 7)
            pip.clear();
    }
    stop.store(true);
    video.join();
    sound.join();
    EXPECT_EQ(refused, 0);
    EXPECT_GE(pip.count(), 1);
}

// The video thread draws while the UI thread hovers, presses, drags and releases layers (moving them and a
// splitter) and paints the editing overlay: the geometry and the hovered and pressed layers change under the locks.
TEST(PipThreads, DrawingDuringMouseEditing)
{
    pip_test::TestCore core;
    core.m_frameSize = QSize(64, 36);
    Pip pip(&core, false, Type::FreePip);
    pip.createLayer();
    pip.createLayer();
    std::atomic<bool> stop{false};

    std::thread video([&] {
        core::video::render::CpuContext context;
        auto target = std::make_shared<core::media::ImageSample>(QImage(64, 36, QImage::Format_ARGB32));
        while (!stop.load()) {
            pip.draw(nullptr, target, &context);
            (void)pip.hasVisibleLayers();
        }
    });

    QImage preview(160, 90, QImage::Format_RGB32);
    for (int round = 0; round < 40; ++round) {
        if (round == 20)
            pip.setPipMode(Type::VerticallySplitted);
        QPointF const start = round < 20 ? QPointF(0.2, 0.7) : QPointF(0.5, 0.5);
        pip.mouseMoveEvent(start, Qt::NoModifier);
        pip.mouseLeftButtonPressEvent(start);
        for (int step = 1; step <= 5; ++step) {
            QPointF const at = start + QPointF(0.02 * step * (round % 2 ? -1 : 1), -0.01 * step);
            pip.mouseMoveEvent(at, Qt::NoModifier);
            (void)pip.mouseWheel(30, Qt::ControlModifier);
            QPainter painter(&preview);
            pip.drawForUser(&painter, QRectF(preview.rect()));
        }
        pip.mouseLeftButtonReleaseEvent(start);
        (void)pip.cursorShape();
        pip.mouseLeaveEvent();
    }
    stop.store(true);
    video.join();
    EXPECT_EQ(pip.count(), 2);
}

// New layers are written to the settings store while the store is slow to take them (another connection holds its
// write lock for a second): the video thread meanwhile draws the set without waiting, because the Pip does not hold
// its lock while it writes. Holding it made every frame wait for a whole scene's worth of writes.
TEST(PipThreads, DrawingGoesOnWhileNewLayersWaitForTheStore)
{
    using Clock = std::chrono::steady_clock;
    pip_test::TestCore core;
    core.m_frameSize = QSize(64, 36);
    Pip pip(&core, false, Type::FreePip);
    // The store is open and holds the set before the other connection takes the write lock.
    ASSERT_TRUE(pip.createLayer());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(core::misc::settingsPath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);

    std::mutex mutex;
    std::condition_variable changed;
    bool adding = false;
    bool drawn = false;
    // Lets the store write again once the video thread has drawn for its second, or at the latest after two.
    std::thread release([&] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return adding; });
        changed.wait_until(lock, Clock::now() + std::chrono::seconds(2), [&] { return drawn; });
        sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    });
    Clock::duration longest{};
    std::thread video([&] {
        core::video::render::CpuContext context;
        auto target = std::make_shared<core::media::ImageSample>(QImage(64, 36, QImage::Format_ARGB32));
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return adding; });
        }
        auto const until = Clock::now() + std::chrono::seconds(1);
        while (Clock::now() < until) {
            auto const start = Clock::now();
            pip.draw(nullptr, target, &context);
            (void)pip.count();
            longest = std::max(longest, Clock::now() - start);
        }
        std::lock_guard<std::mutex> lock(mutex);
        drawn = true;
        changed.notify_all();
    });
    {
        std::lock_guard<std::mutex> lock(mutex);
        adding = true;
        changed.notify_all();
    }
    int const made = pip.createLayers(3);
    video.join();
    release.join();
    sqlite3_close(other);

    EXPECT_EQ(made, 3);
    EXPECT_EQ(pip.count(), 5);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 250)
        << "the longest draw while the layers were being written";
}
} // namespace
