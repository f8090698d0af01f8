/*
 * One thread draws an object, an animated object and a lower third over and over while the test's
 * own thread edits the same three effects, so that unguarded shared state can show itself. The
 * effects are made and focused before the drawing thread starts. An atomic flag ends its loop, and
 * it is joined before the rectangles are checked. Little is asserted: the run has to finish, and
 * the rectangles have to stay within the right and bottom edges of the frame.
 */
#include "libcore/video/effects/vzv2/objects/animated_object_effect.h"
#include "libcore/video/effects/vzv2/objects/lower_third_effect.h"
#include "libcore/video/effects/vzv2/objects/object_effect.h"

#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/libcore/video/effects/vzv2/animation_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using core::video::effects::AbstractEffect;
using core::video::effects::EffectHash;
using core::video::effects::VisualState;
using core::video::effects::vzv2::AnimatedObjectEffect;
using core::video::effects::vzv2::LowerThirdEffect;
using core::video::effects::vzv2::ObjectEffect;

namespace object_effects_concurrency_test {

// The type is put in as JSON text, so callers pass it with its own quotes. The name becomes the
// file's name and has to differ between packages of one folder.
std::string makeEffectPackage(test_support::TempFolder const& folder, std::string const& name, std::string const& type,
                              std::string const& properties, QByteArray const& image, std::string const& imageName)
{
    auto const path = folder.path() / (name + ".vzv");
    effects_test::makeZip(path, {{"effect.json", effects_test::effectJson({}, type)},
                                 {imageName, image},
                                 {"properties.json", QByteArray::fromStdString(properties)}});
    return path.string();
}

// The video thread draws the three kinds while the editing thread shows, hides, drags, places, resizes the output
// and saves settings, as the stack and its pointer handling do.
TEST(Vzv2ObjectEffectsThreads, DrawingWhileTheStackEditsTheEffects)
{
    test_support::TempFolder folder;
    QByteArray const still = effects_test::imageBytes(effects_test::filledImage(32, 32, Qt::red), "PNG");
    std::vector<std::shared_ptr<AbstractEffect>> effects;
    effects.push_back(std::make_shared<ObjectEffect>(
        EffectHash(),
        QString::fromStdString(makeEffectPackage(folder, "object", "\"object\"",
                                                 R"({"position": [0.1, 0.2], "size": [0.3, 0.4]})", still,
                                                 "images/main/a.png")),
        false, QByteArray()));
    // Frames of 20 ms make a cycle of 60 ms, so the picture changes while the edits go on.
    effects.push_back(std::make_shared<AnimatedObjectEffect>(
        EffectHash(),
        QString::fromStdString(makeEffectPackage(
            folder, "animation", "\"animation\"",
            R"({"canvas_aspect": 1, "position": [0.5, 0.5], "size": [0.2, 0.2], "animation_type": "gif"})",
            animation_fixtures::animationBytes(3, 2), "images/main/a.gif")),
        QByteArray()));
    effects.push_back(std::make_shared<LowerThirdEffect>(
        EffectHash(),
        QString::fromStdString(makeEffectPackage(folder, "lowers", "\"lowers\"",
                                                 R"({"canvas_aspect": 4, "position": [0, 0.75], "size": [1, 0.25]})",
                                                 still, "images/main/a.png"))));
    // The drags below move an object only while it has focus.
    for (auto const& effect : effects)
        effect->setFocus();

    std::atomic<bool> stop{false};
    std::thread video([&] {
        QImage frames[] = {QImage(320, 180, QImage::Format_ARGB32_Premultiplied),
                           QImage(240, 240, QImage::Format_ARGB32_Premultiplied)};
        for (int i = 0; !stop.load(); ++i) {
            // Rounds 0 to 6 draw on the wide image, 7 to 13 on the square one, and so on, so the
            // output size also changes from this side.
            QImage& image = frames[(i / 7) % 2];
            image.fill(Qt::black);
            for (auto const& effect : effects)
                effect->draw(&image, nullptr);
        }
    });

    for (int i = 0; i < 300; ++i) {
        for (auto const& effect : effects) {
            if (i % 2)
                effect->show();
            else
                effect->hide();
            effect->mouseLeftButtonPressEvent(effect->rect().center());
            effect->mouseMoveEvent(effect->rect().center() + QPointF(0.01, -0.01));
            effect->mouseLeftButtonReleaseEvent(QPointF());
            // Rounds 0, 10, 20 and so on set one fixed rectangle, so the small drags start afresh.
            if (i % 10 == 0)
                effect->setRect(QRectF(0.2, 0.2, 0.3, 0.3));
            // Two rounds in three give the wide size and the third the square one, independently
            // of the image being drawn, so the two threads often disagree about the size.
            effect->updateEffectArea(i % 3 ? QSize(320, 180) : QSize(240, 240));
            effect->saveSettings();
            effect->cursorShape();
            effect->visualState();
            QImage preview(64, 36, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&preview);
            effect->drawForUser(&painter, QRectF(0, 0, 64, 36));
        }
        std::this_thread::yield();
    }
    stop.store(true);
    // No ASSERT may return between the start of the thread and this join: destroying a std::thread
    // that is still joinable ends the program.
    video.join();

    for (auto const& effect : effects) {
        QRectF const rect = effect->rect();
        // The tolerance leaves room for the rounding of x + width.
        EXPECT_LE(rect.right(), 1.0 + 1e-9);
        EXPECT_LE(rect.bottom(), 1.0 + 1e-9);
    }
}

} // namespace object_effects_concurrency_test
