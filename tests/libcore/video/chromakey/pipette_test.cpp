#include "libcore/video/chromakey/pipette.h"

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/box/collection.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "tests/support/neutral_core.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace pipette_test {

using core::misc::CursorShape;
using core::video::chromakey::Pipette;
using core::video::mouse::Mode;

// An engine that hands out its scenes, as the video engine does once it has built them.
class ScenesCore : public test_support::NeutralCore
{
public:
    core::video::box::ICollection* boxCollection() override { return m_collection; }
    core::video::box::ICollection* m_collection = nullptr;
};

// Four columns and two rows of distinct, half-transparent colours: pixel (x, y) has red 40·x + 10, green
// 100·y + 20, blue 30 and alpha 128.
QImage grid()
{
    QImage image(4, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x)
            image.setPixelColor(x, y, QColor(40 * x + 10, 100 * y + 20, 30, 128));
    }
    return image;
}

// What a click emits for pixel (x, y) of the grid: the pixel made opaque, in the HSL spec.
QColor pickedAt(int x, int y)
{
    return QColor(40 * x + 10, 100 * y + 20, 30, 255).toHsl();
}

// The colour a click emits, or an invalid colour when the click was not taken or emitted nothing.
QColor click(Pipette& pipette)
{
    QSignalSpy picked(&pipette, &Pipette::colorPicked);
    if (!pipette.mouseLeftButtonPressEvent(QPointF(0.9, 0.9)) || picked.count() != 1)
        return QColor();
    return picked.at(0).at(0).value<QColor>();
}

TEST(PipetteMouse, AClickWhileDisabledIsNotTakenAndEmitsNothing)
{
    Pipette pipette(nullptr);
    QSignalSpy picked(&pipette, &Pipette::colorPicked);
    EXPECT_FALSE(pipette.mouseLeftButtonPressEvent(QPointF(0.5, 0.5)));
    EXPECT_EQ(picked.count(), 0);
    EXPECT_EQ(pipette.cursorShape(), CursorShape::Arrow);

    pipette.setEnabled(true);
    EXPECT_EQ(pipette.cursorShape(), CursorShape::Pipette);
    pipette.setEnabled(false);
    EXPECT_FALSE(pipette.mouseLeftButtonPressEvent(QPointF(0.5, 0.5)));
    EXPECT_EQ(picked.count(), 0);
}

TEST(PipetteMouse, AClickBeforeAnyMoveEmitsTransparentBlackAsHsl)
{
    Pipette pipette(nullptr);
    pipette.setEnabled(true);
    QImage image = grid();
    pipette.updateColor(&image); // the pointer is still outside the layer
    QColor const picked = click(pipette);
    ASSERT_TRUE(picked.isValid());
    EXPECT_EQ(picked.spec(), QColor::Hsl);
    EXPECT_EQ(picked.rgba(), qRgba(0, 0, 0, 0));
}

TEST(PipetteMouse, TheClickedColourIsTheOneSampledAtTheLastMoveWithAlphaForcedOpaque)
{
    Pipette pipette(nullptr);
    pipette.setEnabled(true);
    QImage image = grid();
    pipette.mouseMoveEvent(QPointF(0.6, 0.75)); // pixel (2, 1)
    pipette.updateColor(&image);
    pipette.mouseMoveEvent(QPointF(0.1, 0.1)); // not sampled yet
    QColor const picked = click(pipette);
    ASSERT_TRUE(picked.isValid());
    EXPECT_EQ(picked.spec(), QColor::Hsl);
    EXPECT_EQ(picked, pickedAt(2, 1));
    pipette.mouseLeftButtonReleaseEvent(QPointF(0.1, 0.1));
    // The release changes nothing; the next frame samples at the new position.
    pipette.updateColor(&image);
    EXPECT_EQ(click(pipette), pickedAt(0, 0));
}

TEST(PipetteMouse, MovesWhileDisabledDoNotChangeThePosition)
{
    Pipette pipette(nullptr);
    QImage image = grid();
    pipette.setEnabled(true);
    pipette.mouseMoveEvent(QPointF(0.9, 0.9)); // pixel (3, 1)
    pipette.setEnabled(false);
    pipette.mouseMoveEvent(QPointF(0.1, 0.1));
    pipette.updateColor(&image); // ignored while disabled
    pipette.setEnabled(true);
    EXPECT_EQ(click(pipette).rgba(), qRgba(0, 0, 0, 0));
    pipette.updateColor(&image);
    EXPECT_EQ(click(pipette), pickedAt(3, 1));
}

TEST(PipetteMouseMode, PickingHoldsTheScenesMouseModeAndGivesBackOnlyItsOwn)
{
    ScenesCore core;
    core::video::box::Collection collection(&core);
    core.m_collection = &collection;
    core::video::mouse::IMouseManager* const manager = collection.mouseManager();
    ASSERT_NE(manager, nullptr);
    Pipette pipette(&core);

    pipette.setEnabled(true);
    EXPECT_EQ(manager->mouseMode(), Mode::PickingKeyColor);
    pipette.setEnabled(false);
    EXPECT_EQ(manager->mouseMode(), Mode::Normal);

    // Another tool that took the mode while the pipette was picking keeps it.
    pipette.setEnabled(true);
    manager->setMouseMode(Mode::Drawing);
    pipette.setEnabled(false);
    EXPECT_EQ(manager->mouseMode(), Mode::Drawing);
    pipette.setEnabled(false);
    EXPECT_EQ(manager->mouseMode(), Mode::Drawing) << "a second disable changes nothing either";

    // Enabling takes the mode from whichever tool has it.
    manager->setMouseMode(Mode::EditingBlur);
    pipette.setEnabled(true);
    EXPECT_EQ(manager->mouseMode(), Mode::PickingKeyColor);
    pipette.setEnabled(false);
    EXPECT_EQ(manager->mouseMode(), Mode::Normal);

    // Before the engine has its scenes the pipette still switches, with no mode to hold.
    ScenesCore early;
    Pipette first(&early);
    first.setEnabled(true);
    EXPECT_TRUE(first.isEnabled());
    EXPECT_EQ(first.cursorShape(), CursorShape::Pipette);
    first.setEnabled(false);
    EXPECT_FALSE(first.isEnabled());
}

TEST(PipetteSampling, PositionsMapToPixelsByTruncationAndOutsideOnesKeepThePreviousColour)
{
    struct Case
    {
        QPointF position;
        bool inside;
        int x;
        int y;
    };
    // Each is sampled after a first sample of pixel (1, 0).
    Case const cases[] = {
        {{0.0, 0.0}, true, 0, 0},
        {{0.99, 0.99}, true, 3, 1},
        {{0.5, 0.5}, true, 2, 1},
        {{0.24, 0.49}, true, 0, 0},
        {{1.0, 0.5}, false, 0, 0},
        {{0.5, 1.0}, false, 0, 0},
        {{-1.0, -1.0}, false, 0, 0},
        {{-0.3, 0.2}, false, 0, 0},
        {{2.0, 0.0}, false, 0, 0},
        // Truncation goes toward zero, so a point just left of the layer still lands on its first column.
        {{-0.2, 0.2}, true, 0, 0},
    };
    QImage image = grid();
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x() << ", " << c.position.y());
        Pipette pipette(nullptr);
        pipette.setEnabled(true);
        pipette.mouseMoveEvent(QPointF(0.3, 0.2));
        pipette.updateColor(&image);
        pipette.mouseMoveEvent(c.position);
        pipette.updateColor(&image);
        EXPECT_EQ(click(pipette), c.inside ? pickedAt(c.x, c.y) : pickedAt(1, 0));
    }
}

TEST(PipetteSampling, FramesAreSampledFromTheirPictureAndTextureFramesLeaveTheColour)
{
    Pipette pipette(nullptr);
    pipette.setEnabled(true);
    pipette.mouseMoveEvent(QPointF(0.3, 0.8)); // pixel (1, 1)
    pipette.updateColor(std::shared_ptr<core::media::IVideoSample>());
    EXPECT_EQ(click(pipette).rgba(), qRgba(0, 0, 0, 0)) << "no frame";

    pipette.updateColor(std::make_shared<core::media::ImageSample>(grid()));
    EXPECT_EQ(click(pipette), pickedAt(1, 1));

    pipette.mouseMoveEvent(QPointF(0.9, 0.1));
    pipette.updateColor(std::make_shared<core::media::TextureSample>(nullptr, false));
    EXPECT_EQ(click(pipette), pickedAt(1, 1));
}

TEST(PipetteDrawing, TheCircleIsDrawnOnlyWhileHoveredAndEnabled)
{
    struct Case
    {
        bool hovered;
        bool enabled;
    };
    Case const cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    QImage source(1, 1, QImage::Format_ARGB32);
    source.fill(QColor(200, 0, 0));
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "hovered " << c.hovered << ", enabled " << c.enabled);
        Pipette pipette(nullptr);
        pipette.setEnabled(true);
        pipette.mouseMoveEvent(QPointF(0.25, 0.5));
        pipette.updateColor(&source);
        pipette.setEnabled(c.enabled);
        if (c.hovered)
            pipette.mouseEnterEvent();

        QImage view(120, 90, QImage::Format_ARGB32);
        view.fill(Qt::white);
        {
            QPainter painter(&view);
            // The layer covers (10, 20) to (110, 70) of the view: the centre lands on (35, 45).
            pipette.drawForUser(&painter, QRectF(10, 20, 100, 50));
            EXPECT_FALSE(painter.renderHints().testFlag(QPainter::Antialiasing)) << "the painter is restored";
        }
        bool const drawn = c.hovered && c.enabled;
        EXPECT_EQ(view.pixelColor(35, 45), drawn ? QColor(200, 0, 0) : QColor(Qt::white));
        EXPECT_EQ(view.pixelColor(35, 45 + 12), drawn ? QColor(200, 0, 0) : QColor(Qt::white));
        EXPECT_EQ(view.pixelColor(35, 45 + 20), QColor(Qt::white)) << "outside the 30-pixel circle";
        EXPECT_EQ(view.pixelColor(35 + 14, 45 + 14), QColor(Qt::white)) << "outside the circle, inside its box";
    }
    // Leaving the layer hides it again.
    Pipette pipette(nullptr);
    pipette.setEnabled(true);
    pipette.mouseEnterEvent();
    pipette.mouseLeaveEvent();
    QImage view(40, 40, QImage::Format_ARGB32);
    view.fill(Qt::white);
    QPainter painter(&view);
    pipette.drawForUser(&painter, QRectF(0, 0, 40, 40));
    painter.end();
    EXPECT_EQ(view.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(view, [] {
        QImage white(40, 40, QImage::Format_ARGB32);
        white.fill(Qt::white);
        return white;
    }());
}

TEST(PipetteDrawing, TheCircleIsOutlinedInTranslucentWhite)
{
    Pipette pipette(nullptr);
    pipette.setEnabled(true);
    pipette.mouseEnterEvent();
    pipette.mouseMoveEvent(QPointF(0.5, 0.5));
    QImage source(1, 1, QImage::Format_ARGB32);
    source.fill(QColor(0, 0, 200));
    pipette.updateColor(&source);

    QImage view(60, 60, QImage::Format_ARGB32);
    view.fill(Qt::black);
    QPainter painter(&view);
    pipette.drawForUser(&painter, QRectF(0, 0, 60, 60));
    painter.end();
    // The outline crosses the row through the centre at x = 15: white at alpha 100 over black and blue.
    QColor const edge = view.pixelColor(15, 30);
    EXPECT_GT(edge.red(), 30);
    EXPECT_EQ(edge.red(), edge.green());
    EXPECT_EQ(view.pixelColor(30, 30), QColor(0, 0, 200));
    EXPECT_EQ(view.pixelColor(10, 30), QColor(Qt::black));
}

} // namespace pipette_test

VZ_USE_TEST_MAIN(gui_application);
