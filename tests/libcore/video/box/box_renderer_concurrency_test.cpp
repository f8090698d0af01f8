#include "libcore/video/box/box.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/libcore/video/box/box_test_support.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using box_test::TestCore;
using core::video::IObjectItem;
using core::video::box::Box;

QSize const kRaceFrame(160, 90);

// The video thread makes frames while the UI thread reads the finished picture, adds and deletes overlay
// objects, moves the blur areas and changes the clear colour. Every finished picture must be whole: the frame's
// size, with the layer's colour in its corner.
TEST(BoxRendererConcurrency, UiThreadReadsAndEditsWhileFramesAreMade)
{
    TestCore core(kRaceFrame);
    core::video::render::CpuContext context;
    Box box(&core, false, false, nullptr, nullptr);
    box_test::showColor(*box.layers().first(), Qt::red);
    box.blurInterface()->setVisible(true);

    std::atomic<bool> done{false};
    std::atomic<int> frames{0};
    std::atomic<int> broken{0};
    std::thread video([&] {
        while (!done) {
            auto const frame = box.render(nullptr, kRaceFrame, kRaceFrame, &context, false);
            if (!frame || frame->image().size() != kRaceFrame)
                ++broken;
            ++frames;
        }
    });

    QImage shown(kRaceFrame, QImage::Format_ARGB32_Premultiplied);
    for (int round = 0; round < 200 || frames < 50; ++round) {
        auto const list = box.objectList();
        if (round % 3 == 0) {
            list->appendObject(QSharedPointer<IObjectItem>(box.createObjectItem(IObjectItem::Type::Text, true)));
        } else if (list->count() > 0) {
            list->deleteObject(0);
        }
        box.blurInterface()->setVertices({{{0.0, 0.0}, {0.01 * (round % 50 + 10), 0.5}}});
        box.setClearColor(round % 2 ? Qt::black : Qt::white);
        shown.fill(Qt::transparent);
        QPainter painter(&shown);
        box.drawPreview(&painter, QRectF(QPointF(0, 0), kRaceFrame));
        painter.end();
        EXPECT_TRUE(box.previewSize().isEmpty() || box.previewSize() == kRaceFrame);
        QCoreApplication::processEvents();
    }
    done = true;
    video.join();
    QCoreApplication::processEvents();

    EXPECT_EQ(broken, 0);
    EXPECT_GE(frames, 50);
    // The corner lies outside every blur area and object: a torn or half-drawn picture would show there.
    EXPECT_EQ(shown.pixel(kRaceFrame.width() - 1, kRaceFrame.height() - 1), QColor(Qt::red).rgba());
}

// The video thread asks, frame after frame, whether the box shows nothing at all and whether it shows nothing but
// placeholders, while the UI thread adds hidden layers, makes each the active one and removes it again. Each removed
// layer must be destroyed on the UI thread: its player's timers belong there, and a layer whose last reference went
// on the video thread stopped them from the wrong thread (Qt refuses, and the timer then fires into a destroyed
// player).
TEST(BoxRendererConcurrency, ARemovedLayerIsDestroyedOnTheUiThread)
{
    TestCore core(kRaceFrame);
    Box box(&core, false, false, nullptr, nullptr);
    // Hidden layers under the one that comes and goes: nothing is visible, so both questions go through the
    // layers, and the pass over them takes a while.
    ASSERT_EQ(box.createLayers(30), 30);
    for (auto const& layer : box.layers())
        layer->setHidden(true);
    std::atomic<bool> done{false};
    std::atomic<int> asked{0};
    auto const ask = [&](auto question) {
        return std::thread([&, question] {
            while (!done) {
                (void)question();
                ++asked;
            }
        });
    };
    // More readers than the machine has cores, so that now and then one is put aside by the scheduler in the
    // middle of a pass, as the video thread is on a busy machine.
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.push_back(ask([&] { return box.isEmpty(); }));
        readers.push_back(ask([&] { return box.showsPlaceholdersOnly(); }));
    }

    QThread* const ui = QThread::currentThread();
    std::atomic<int> destroyed{0};
    std::atomic<int> elsewhere{0};
    // At most 300 rounds, fewer where the checker slows every step down: some ten seconds' worth.
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int rounds = 0;
    for (; rounds < 300 && (rounds < 20 || std::chrono::steady_clock::now() < until); ++rounds) {
        auto layer = box.createLayer();
        ASSERT_TRUE(layer);
        auto* const object = dynamic_cast<QObject*>(layer.data());
        ASSERT_NE(object, nullptr);
        layer->setHidden(true);
        box.setActiveLayer(layer);
        QObject::connect(
            object, &QObject::destroyed, object,
            [&, ui] {
                ++destroyed;
                if (QThread::currentThread() != ui)
                    ++elsewhere;
            },
            Qt::DirectConnection);
        // Let the readers pass over the list with the new layer in it a few times.
        for (int const seen = asked.load(); asked.load() < seen + 16;)
            std::this_thread::yield();
        box.removeLayer(layer);
        layer.reset();
        // What the removal queued runs, as the event loop would run it, while the readers go on asking.
        QCoreApplication::processEvents();
    }
    done = true;
    for (auto& reader : readers)
        reader.join();
    QCoreApplication::processEvents();

    EXPECT_EQ(destroyed, rounds);
    EXPECT_EQ(elsewhere, 0);
}

} // namespace
