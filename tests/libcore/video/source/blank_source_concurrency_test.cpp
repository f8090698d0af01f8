#include "libcore/video/helpers/painter.h"
#include "libcore/video/source/blank_source.h"
#include "libcore/video/source/info/blank_info.h"

#include "tests/libcore/video/source/source_test_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using core::video::source::Blank;
using source_test::TestCore;
namespace info = core::video::source::info;

QColor const first(200, 60, 20);
QColor const second(30, 90, 220);
QColor const last(40, 170, 70);

// The colour picker changes the descriptor on the UI thread while the layer draws the source on the video thread:
// every frame shows one of the colours, whole, and the last one set shows from the next frame on.
TEST(BlankSourceConcurrency, TheColourChangesWhileTheVideoThreadDraws)
{
    TestCore core;
    auto const descriptor = QSharedPointer<info::BlankInfo>::create(first);
    Blank blank(&core, descriptor, 3);
    std::atomic<bool> done{false};
    std::atomic<int> frames{0};
    std::atomic<int> torn{0};

    std::thread video([&] {
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        do {
            image.fill(Qt::white);
            {
                core::video::helpers::Painter painter(&image);
                blank.draw(&painter, QRectF(0, 0, 8, 8), nullptr, nullptr);
            }
            QRgb const pixel = image.pixel(4, 4);
            if (pixel != first.rgba() && pixel != second.rgba() && pixel != last.rgba())
                ++torn;
            ++frames;
        } while (!done.load());
    });

    while (frames.load() == 0)
        std::this_thread::yield();
    int const from = frames.load();
    // Changes go on until the video thread has drawn 200 frames among them, however long a loaded machine keeps it
    // waiting for a core (a fixed number of changes can all come before its next frame); the deadline only ends a
    // thread that never draws again.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int change = 0; change < 200 || frames.load() < from + 200; ++change) {
        if (change % 1024 == 0 && std::chrono::steady_clock::now() > deadline)
            break;
        descriptor->setColor(change % 2 ? first : second);
    }
    descriptor->setColor(last);
    done = true;
    video.join();

    EXPECT_GE(frames.load(), from + 200) << "the video thread drew among the changes";
    EXPECT_EQ(torn.load(), 0);
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    {
        core::video::helpers::Painter painter(&image);
        blank.draw(&painter, QRectF(0, 0, 8, 8), nullptr, nullptr);
    }
    EXPECT_EQ(image.pixel(4, 4), last.rgba());
}

} // namespace
