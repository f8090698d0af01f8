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

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

} // namespace
