#include "libcore/media/image_sample.h"
#include "libcore/video/box/box.h"
#include "libcore/video/box/collection.h"
#include "libcore/video/box_selection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/transition/transition.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

// Named: the folder's tests share one translation unit.
namespace composition_concurrency_test {

using core::video::box::Collection;

QSize const kThreadsFrame(160, 90);

// The video thread composes tick after tick, the audio thread mixes, and a preview thread fetches and draws the
// current frame, while the UI thread creates, removes and reorders scenes, cuts, runs transitions and moves the
// overlay selection: every published frame has the frame size, and every mix is finite.
TEST(CompositionThreads, RenderMixAndPreviewWhileTheScenesChange)
{
    collection_test::LoadedCollection loaded;
    Collection& collection = loaded.collection;
    collection.transition()->setDuration(std::chrono::milliseconds(30));
    std::atomic<bool> stop{false};
    std::atomic<int> published{0};
    std::atomic<int> mixes{0};
    std::atomic<int> previews{0};
    std::string videoFault;
    std::string audioFault;
    std::string previewFault;

    std::thread video([&] {
        core::video::render::CpuContext context;
        while (!stop.load() && videoFault.empty()) {
            auto const frame = collection.render(nullptr, kThreadsFrame, &context);
            if (frame && frame->image().size() != kThreadsFrame)
                videoFault = "a frame of another size";
            if (frame)
                published.fetch_add(1);
        }
    });
    std::thread audio([&] {
        std::vector<float> live(2 * 128);
        std::vector<float> preview(2 * 128);
        while (!stop.load() && audioFault.empty()) {
            collection.readAudio(live.data(), preview.data(), 128);
            for (std::size_t i = 0; i < live.size(); ++i) {
                if (!std::isfinite(live[i]) || !std::isfinite(preview[i]))
                    audioFault = "a sample that is not a number";
            }
            mixes.fetch_add(1);
        }
    });
    std::thread viewer([&] {
        QImage target(32, 18, QImage::Format_ARGB32_Premultiplied);
        while (!stop.load() && previewFault.empty()) {
            auto const frame = collection.currentLiveFrame();
            if (frame && frame->image().size() != kThreadsFrame)
                previewFault = "a current frame of another size";
            QPainter painter(&target);
            collection.drawLiveFrame(&painter, QRectF(target.rect()));
            previews.fetch_add(1);
        }
    });

    // Every round stores the list in the settings file, slow under the checker: a few rounds suffice.
    for (int round = 0; round < 10; ++round) {
        collection_test::changeScenes(collection, round);
        // Between cuts, a transition from the live box, ended by the event loop; and a box for the overlay window.
        collection.transTo(collection.idAtIndex(std::size_t(round % 3)));
        collection.overlayBoxSelection()->setSelectedBoxId(collection.idAtIndex(collection.count() - 2));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        collection.overlayBoxSelection()->setLiveSelected(true);
    }
    while ((published.load() < 2 || mixes.load() < 2 || previews.load() < 2) && videoFault.empty())
        std::this_thread::yield();
    stop.store(true);
    video.join();
    audio.join();
    viewer.join();
    EXPECT_EQ(videoFault, std::string());
    EXPECT_EQ(audioFault, std::string());
    EXPECT_EQ(previewFault, std::string());
    EXPECT_TRUE(collection.currentLiveFrame());
}

// Full HD frames, whose canvas clears, transition clears and copies into the output frame are shared out between
// the band threads, composed while a viewer thread draws the current frame and the live box's preview and the UI
// thread cuts and runs transitions between a red and a green scene: every published frame is one of the two
// colours, or their blend, in its corners.
TEST(CompositionThreads, FullHdFramesInBandsWhileTheyAreViewed)
{
    QSize const fullHd(1920, 1080);
    collection_test::LoadedCollection loaded;
    Collection& collection = loaded.collection;
    ASSERT_GT(collection.createBoxAtIndex(1), 0);
    auto const scene = [&](std::size_t index) {
        return dynamic_cast<core::video::box::Box*>(collection.boxAtIndex(index));
    };
    box_test::showColor(*scene(0)->layers().front(), Qt::red);
    box_test::showColor(*scene(1)->layers().front(), Qt::green);
    collection.transition()->setDuration(std::chrono::milliseconds(40));
    std::atomic<bool> stop{false};
    std::atomic<int> published{0};
    std::string videoFault;
    std::string previewFault;

    std::thread video([&] {
        core::video::render::CpuContext context;
        while (!stop.load() && videoFault.empty()) {
            auto const frame = collection.render(nullptr, fullHd, &context);
            if (!frame)
                continue;
            QImage const& image = frame->image();
            for (QPoint const point : {QPoint(0, 0), QPoint(1919, 0), QPoint(0, 1079), QPoint(1919, 1079)}) {
                QRgb const pixel = image.pixel(point);
                if (qAlpha(pixel) != 255 || qBlue(pixel) != 0 || qRed(pixel) + qGreen(pixel) < 250)
                    videoFault = "a corner of neither scene";
            }
            published.fetch_add(1);
        }
    });
    std::thread viewer([&] {
        QImage target(64, 36, QImage::Format_ARGB32_Premultiplied);
        while (!stop.load() && previewFault.empty()) {
            QPainter painter(&target);
            collection.drawLiveFrame(&painter, QRectF(target.rect()));
            scene(0)->drawPreview(&painter, QRectF(target.rect()));
            scene(1)->drawPreview(&painter, QRectF(target.rect()));
        }
    });

    for (int round = 0; round < 6; ++round) {
        int const id = collection.idAtIndex(std::size_t((round + 1) % 2));
        if (round % 2 == 0)
            collection.transTo(id);
        else
            collection.cutTo(id);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 60);
    }
    while (published.load() < 4 && videoFault.empty())
        std::this_thread::yield();
    stop.store(true);
    video.join();
    viewer.join();
    EXPECT_EQ(videoFault, std::string());
    EXPECT_EQ(previewFault, std::string());
}

} // namespace composition_concurrency_test
