#include "libcore/video/chromakey/pipette.h"

#include "libcore/media/image_sample.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

namespace pipette_concurrency_test {

using core::video::chromakey::Pipette;

QImage filled(QColor const& color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The composing thread samples frames of two colours while the UI thread moves the pointer, draws the circle and
// clicks: every click gives one whole colour that a frame had (or the initial one), never a mix of two.
TEST(PipetteThreads, FramesSampledWhileTheUserMovesDrawsAndClicks)
{
    QColor const red(220, 30, 40);
    QColor const blue(20, 60, 230);
    Pipette pipette(nullptr);
    pipette.setEnabled(true);
    pipette.mouseEnterEvent();

    std::atomic<bool> stop{false};
    std::thread composer([&] {
        QImage redPicture = filled(red);
        auto const bluePicture = std::make_shared<core::media::ImageSample>(filled(blue));
        for (int i = 0; !stop; ++i) {
            if (i % 2)
                pipette.updateColor(&redPicture);
            else
                pipette.updateColor(bluePicture);
        }
    });

    std::set<QRgb> const allowed = {qRgba(0, 0, 0, 0), red.rgba(), blue.rgba()};
    std::set<QRgb> seen;
    QSignalSpy picked(&pipette, &Pipette::colorPicked);
    QImage view(64, 64, QImage::Format_ARGB32);
    for (int i = 0; i < 3000; ++i) {
        pipette.mouseMoveEvent(QPointF((i % 7) / 7.0, (i % 5) / 5.0));
        if (i % 10 == 0) {
            QPainter painter(&view);
            pipette.drawForUser(&painter, view.rect());
        }
        // No assertion may leave the loop before the composer is joined.
        if (!pipette.mouseLeftButtonPressEvent(QPointF(0.5, 0.5)) || picked.isEmpty()) {
            ADD_FAILURE() << "the click was not taken";
            break;
        }
        QRgb const rgba = picked.takeLast().at(0).value<QColor>().rgba();
        EXPECT_EQ(allowed.count(rgba), 1u) << std::hex << rgba;
        seen.insert(rgba);
        if (seen.size() == allowed.size() && i > 300)
            break;
    }
    stop = true;
    composer.join();
    EXPECT_TRUE(seen.count(red.rgba()) || seen.count(blue.rgba())) << "the frames were sampled";
}

} // namespace pipette_concurrency_test

VZ_USE_TEST_MAIN(gui_application);
