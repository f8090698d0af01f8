#include "libcore/video/time/dial.h"

#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using core::video::time::Dial;
using core::video::time::DialMode;

VZ_USE_TEST_MAIN(gui_application);

namespace dial_concurrency_test {

bool hasPaint(QImage const& image)
{
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

} // namespace dial_concurrency_test

// The video thread draws frames of changing sizes while the owner's thread changes text, geometry, colour and skin.
TEST(DialConcurrencyTest, FramesDrawWhileTheOwnerChangesTheDial)
{
    Dial dial(DialMode::Clock);
    dial.setTime(QStringLiteral("12:43"));
    dial.show();
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !dial.isSkinBuilding(); }));

    std::atomic<bool> stop{false};
    std::atomic<int> painted{0};
    std::thread video([&] {
        QImage small(320, 180, QImage::Format_ARGB32_Premultiplied);
        QImage wide(400, 100, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; !stop; ++i) {
            QImage& frame = i % 2 ? small : wide;
            frame.fill(Qt::transparent);
            dial.draw(&frame);
            if (dial_concurrency_test::hasPaint(frame))
                ++painted;
        }
    });
    for (int i = 0; i < 200; ++i) {
        dial.setTime(QStringLiteral("12:%1").arg(i % 60, 2, 10, QLatin1Char('0')));
        dial.setScale(0.3f + float(i % 10) / 10.0f);
        dial.setPosition(QPointF((i % 7) / 7.0, (i % 5) / 5.0));
        if (i % 40 == 0) {
            dial.setColor(QColor(i, 255 - i, 128));
            dial.setSkin(QStringLiteral(":plugins/clocks/clock%1.svg").arg(1 + i / 40));
        }
        QCoreApplication::processEvents();
    }
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !dial.isSkinBuilding(); }));
    // Let the video thread draw at least one frame with the final skin before stopping.
    int const before = painted;
    EXPECT_TRUE(test_support::eventually([&] { return painted > before; }));
    stop = true;
    video.join();

    // After the last change the layout is the one its inputs give on the last frame size.
    QImage frame(400, 100, QImage::Format_ARGB32_Premultiplied);
    dial.draw(&frame);
    QRectF const rect = dial.layoutRect();
    EXPECT_NEAR(rect.height(), 0.2 * dial.scale(), 1e-6);
    EXPECT_NEAR(rect.center().x(), dial.position().x(), 1e-9);
}
