#include "libcore/video/effects/vzv1/object_effect.h"
#include "tests/libcore/video/effects/vzv1_effects/vzv1_effect_packages.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using core::video::effects::EffectHash;
using core::video::effects::vzv1::ObjectEffect;
using vzv1_effect_packages::canvas;
using vzv1_effect_packages::frameLine;
using vzv1_effect_packages::png;

namespace object_effects_concurrency_test {

class Vzv1ObjectEffectThreads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vzv1_test::buildVerifiesTestSignatures())
            GTEST_SKIP() << "the build verifies with another key than the tests sign with";
    }

    vzv1_effect_packages::PackageFolder packages;
};

// The video thread draws while the user interface thread drags, reads and saves the place, and the output size
// changes: the effect's state is shared between them.
void drawWhileTheUserWorks(ObjectEffect& effect)
{
    std::atomic<bool> done{false};
    std::thread video([&] {
        for (int i = 0; i < 200; ++i) {
            QImage frame = canvas(320, 180);
            effect.draw(&frame, nullptr);
        }
        done = true;
    });
    QImage preview(160, 90, QImage::Format_ARGB32_Premultiplied);
    effect.setFocus();
    int round = 0;
    while (!done) {
        double const shift = (round++ % 10) * 0.01;
        effect.mouseLeftButtonPressEvent(QPointF(0.1, 0.1));
        effect.mouseMoveEvent(QPointF(0.1 + shift, 0.1 + shift));
        effect.mouseLeftButtonReleaseEvent(QPointF(0.1 + shift, 0.1 + shift));
        effect.setRect(QRectF(shift, shift, 0.3, 0.3));
        effect.updateEffectArea(round % 2 ? QSize(320, 180) : QSize(180, 180));
        EXPECT_EQ(effect.saveSettings().size(), 32);
        QPainter painter(&preview);
        effect.drawForUser(&painter, QRectF(0, 0, 160, 90));
        effect.show();
        effect.visualState();
        effect.hide();
        (void)effect.cursorShape();
        (void)effect.contains(QPointF(0.2, 0.2));
    }
    video.join();
    QRectF const place = effect.rect();
    EXPECT_GE(place.x(), 0.0);
    EXPECT_LE(place.right(), 1.0 + 1e-9);
    EXPECT_GT(place.width(), 0.0);
}

} // namespace object_effects_concurrency_test

using namespace object_effects_concurrency_test;

TEST_F(Vzv1ObjectEffectThreads, DrawingAndPointerHandlingOnTwoThreads)
{
    std::string const script = "<MainLoop >\r\n" + frameLine("a.png", "0") + frameLine("b.png", "0") +
                               "</MainLoop>\r\n<ActionLoop Anchor=\"TOP\">\r\n" + frameLine("b.png", "0") +
                               "</ActionLoop>\r\n";
    QString const animated = packages.write({{"AnimationFiles.xml", QByteArray::fromStdString(script)},
                                             {"a.png", png(Qt::red, {64, 48})},
                                             {"b.png", png(Qt::green, {48, 64})}});
    QString const simple =
        packages.write({{"640x480/1.png", png(Qt::red, {64, 48})}, {"640x480/2.png", png(Qt::green, {48, 64})}});
    for (QString const& path : {animated, simple}) {
        ObjectEffect effect(EffectHash(QByteArray(16, '\x11')), path, {});
        drawWhileTheUserWorks(effect);
    }
}
