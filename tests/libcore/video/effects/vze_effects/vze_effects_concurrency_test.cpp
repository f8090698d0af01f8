#include "tests/libcore/video/effects/vze_effects/vze_effect_fixtures.h"

#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/effects/vze/object_effect.h"

#include <QDataStream>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vze = core::video::effects::vze;
using namespace vze_effect_fixtures;

namespace vze_effects_concurrency_test {

// The video thread draws while the UI thread drags, resizes, saves the placement and follows the output size.
TEST(VzeObjectConcurrency, DrawingWhileThePointerEdits)
{
    Files files;
    QList<QByteArray> frames;
    for (QColor const& c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
        frames << solidPng(80, 60, c);
    vze::ObjectEffect effect(core::video::effects::EffectHash(), files.makeOne(objectContainer(frames)), {});
    effect.setFocus();

    std::atomic<bool> stop{false};
    std::atomic<int> draws{0};
    std::thread video([&] {
        QImage frame(320, 180, QImage::Format_ARGB32_Premultiplied);
        while (!stop.load()) {
            frame.fill(Qt::black);
            effect.draw(&frame, nullptr);
            ++draws;
        }
    });

    for (int i = 0; i < 300; ++i) {
        double const t = (i % 50) / 100.0;
        effect.setRect({t, t, 0.3, 0.3});
        effect.mouseLeftButtonPressEvent({t + 0.15, t + 0.15});
        effect.mouseMoveEvent({t + 0.2, t + 0.1});
        effect.mouseLeftButtonReleaseEvent({t + 0.2, t + 0.1});
        effect.updateEffectArea(i % 2 ? QSize(1280, 720) : QSize(640, 480));
        QByteArray const settings = effect.saveSettings();
        EXPECT_EQ(settings.size(), 32);
        QImage preview(100, 100, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&preview);
        effect.drawForUser(&painter, QRectF(0, 0, 100, 100));
        painter.end();
        QRectF const area = effect.rect();
        EXPECT_LE(area.right(), 1 + 1e-9);
        EXPECT_LE(area.bottom(), 1 + 1e-9);
    }
    // Let the video thread draw at least a little alongside.
    while (draws.load() < 20)
        std::this_thread::yield();
    stop = true;
    video.join();
}

} // namespace vze_effects_concurrency_test
