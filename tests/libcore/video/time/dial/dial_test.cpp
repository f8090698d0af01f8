/*
 * Checks a dial by drawing it on transparent images and judging it from the pixels painted, its
 * signals and layoutRect(). Skins arrive from the thread pool, so a test that needs pixels waits
 * through skinReady() after a show, skin or colour change; shownDial() does the first wait and one
 * draw, which gives the layout its frame size. Positions and rectangles are fractions of the
 * frame, and scale 1 makes the dial a fifth of the frame's height, 216 of 1080 pixels. The
 * settings tests pass state between objects through nodes under "dial_test", written by one object
 * and read by a later one.
 */
#include "libcore/video/time/dial.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/cursor.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QPainter>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>

using core::video::time::Dial;
using core::video::time::DialMode;

// Skins come back through a future watcher, which needs an application object.
VZ_USE_TEST_MAIN(gui_application);

namespace dial_test {

// Waits for the pool to finish the skin, then lets the watcher's queued signal arrive.
bool skinReady(Dial& dial)
{
    QThreadPool::globalInstance()->waitForDone();
    // An idle pool is not enough: isSkinBuilding() stays true until this thread has handled the
    // queued signal, so events must run here.
    return test_support::eventuallyRunningEvents([&] { return !dial.isSkinBuilding(); });
}

// Pixels of `image` that are not fully transparent, as a bounding rectangle.
QRect paintedBounds(QImage const& image)
{
    // A null rectangle united with another gives the other, so the first painted pixel starts the
    // bounds. With nothing painted the result stays null and isEmpty() is true, which the tests
    // read as "nothing drawn".
    QRect bounds;
    // Pixels at (10, 4) and (12, 9) alone give a rectangle at (10, 4), 3 wide and 6 high.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QImage fullHdFrame()
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without the fill paintedBounds() would count
    // leftovers as paint.
    image.fill(Qt::transparent);
    return image;
}

// A shown clock dial at scale 1 showing "12:43", laid out for a 1080p frame.
std::unique_ptr<Dial> shownDial(QString const& skin = QStringLiteral(":plugins/clocks/clock1.svg"))
{
    // Held by pointer because a QObject can be neither copied nor moved out of the function.
    auto dial = std::make_unique<Dial>(DialMode::Clock);
    dial->setSkin(skin);
    dial->setScale(1.0f);
    dial->setTime(QStringLiteral("12:43"));
    dial->show();
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and does not compile
    // in a function that returns one.
    EXPECT_TRUE(skinReady(*dial));
    QImage frame = fullHdFrame();
    // The width of layoutRect() depends on the shape of the last frame drawn, so one draw must
    // come before a test reads the rectangle.
    dial->draw(&frame);
    return dial;
}

// Writes raw values into a store object, as an earlier version of the program or a broken store would have.
class StoredValues : public core::AppSettingsObject
{
public:
    // A Dial initialised with the same two path parts reads the node written here.
    explicit StoredValues(QString const& node) { initFromRootTree({QStringLiteral("dial_test"), node}); }
    // Nothing to load or save: the tests call setValue() and getValue() on the object directly.
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

// Compares rectangles in frame fractions. The tolerance of 1e-5 is about 0.02 pixels on a width of
// 1920; it absorbs the rounding of the float scale, as 0.7f differs from 0.7 by about 1e-8.
void expectNear(QRectF const& actual, QRectF const& expected, char const* name)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-5) << name;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-5) << name;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-5) << name;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-5) << name;
}

} // namespace dial_test

using namespace dial_test;

TEST(DialTest, ModesChooseTheirDefaults)
{
    struct Case
    {
        DialMode mode;
        char const* skin;
        char const* color;
    } const cases[] = {
        {DialMode::Clock, ":plugins/clocks/clock1.svg", "#707070"},
        {DialMode::Stopwatch, ":plugins/clocks/clock2.svg", "#808080"},
        {DialMode::Timer, ":plugins/clocks/clock2.svg", "#ef5350"},
    };
    for (auto const& c : cases) {
        // Neither shown nor given a settings node, so the values below are those a dial has from
        // its mode alone.
        Dial dial(c.mode);
        EXPECT_EQ(dial.skin(), QString::fromLatin1(c.skin));
        EXPECT_EQ(dial.color(), QColor(QString::fromLatin1(c.color)));
        EXPECT_EQ(dial.color().alpha(), 255);
        EXPECT_TRUE(dial.isHidden());
        // At 0.6 the dial takes 0.2 * 0.6 = 0.12 of the frame's height, 129.6 pixels of 1080.
        EXPECT_FLOAT_EQ(dial.scale(), 0.6f);
        EXPECT_EQ(dial.position(), QPointF(0.5, 0.5));
        EXPECT_EQ(dial.time(), QStringLiteral("00:00:00"));
    }
}

TEST(DialTest, ScaleAndPositionAreClampedAndRepeatsAreSilent)
{
    Dial dial(DialMode::Clock);
    QSignalSpy scaleSpy(&dial, &Dial::scaleChanged);
    struct Case
    {
        float given;
        // The order of the rows matters, because each starts from the scale the row before left.
        // NAN expects 0.3 since that is the value already held, and a row repeating the held value
        // would emit nothing and break the count of 5.
        float kept;
    } const cases[] = {{5.0f, 2.0f}, {0.1f, 0.3f}, {1.25f, 1.25f}, {2.0f, 2.0f}, {0.3f, 0.3f}, {NAN, 0.3f}};
    for (auto const& c : cases) {
        dial.setScale(c.given);
        EXPECT_FLOAT_EQ(dial.scale(), c.kept) << c.given;
    }
    // 5 -> 2, 0.1 -> 0.3, 1.25, 2, 0.3; NaN is ignored.
    EXPECT_EQ(scaleSpy.count(), 5);
    scaleSpy.clear();
    dial.setScale(0.3f);
    // 0.05 is cut to 0.3, the scale already held, so the comparison that silences repeats has to
    // use the clamped value and not the given one.
    dial.setScale(0.05f);
    EXPECT_EQ(scaleSpy.count(), 0);

    QSignalSpy positionSpy(&dial, &Dial::positionChanged);
    dial.setPosition(QPointF(-1, 2));
    EXPECT_EQ(dial.position(), QPointF(0, 1));
    // Clamps to (0, 1) again, so the count stays at the one signal of the first move.
    dial.setPosition(QPointF(-3, 7));
    EXPECT_EQ(positionSpy.count(), 1);
    dial.setPosition(QPointF(0.25, 0.75));
    EXPECT_EQ(dial.position(), QPointF(0.25, 0.75));
    // The top left of rect() is the dial's position, which is its centre; the corner of the drawn
    // area comes from layoutRect().
    EXPECT_EQ(dial.rect().topLeft(), QPointF(0.25, 0.75));
}

TEST(DialTest, EachSkinDrawsTwelveFortyThree216PixelsHighOnAFullHdFrame)
{
    for (int n = 1; n <= 7; ++n) {
        QString const path = QStringLiteral(":plugins/clocks/clock%1.svg").arg(n);
        auto dial = shownDial(path);
        dial->setColor(QColor(0xff, 0x98, 0x00));
        // Creating a skin takes the colour too, so the wait inside shownDial() does not cover the
        // colour set since.
        ASSERT_TRUE(skinReady(*dial));
        dial->setPosition(QPointF(0.4, 0.6));
        QImage frame = fullHdFrame();
        dial->draw(&frame);
        test_support::keepPicture(frame, QStringLiteral("dial_clock%1_12_43").arg(n));

        QRectF const rect = dial->layoutRect();
        // 0.2 * 1080 = 216 at scale 1, whatever the proportions of the skin.
        EXPECT_NEAR(rect.height() * 1080, 216.0, 1e-6) << n;
        EXPECT_NEAR(rect.center().x(), 0.4, 1e-9) << n;
        EXPECT_NEAR(rect.center().y(), 0.6, 1e-9) << n;
        // The size is in the skin's own units, so only its ratio counts: 500 by 200 would give 216
        // * 500 / 200 = 540 pixels. The colour has no part in it, hence plain white.
        QSizeF const size = core::video::time::createSkin(path, Qt::white)->size(QStringLiteral("12:43"));
        EXPECT_NEAR(rect.width() * 1920, 216.0 * size.width() / size.height(), 1e-6) << n;

        QRect const painted = paintedBounds(frame);
        ASSERT_FALSE(painted.isEmpty()) << n;
        // int() cuts the corner down to a whole pixel, so 2 is added to the width and to the
        // height of 216 to still reach the far sides. The margin of one more pixel below allows
        // for smoothed edges.
        QRect const pixels(int(rect.x() * 1920), int(rect.y() * 1080), int(rect.width() * 1920) + 2, 218);
        EXPECT_TRUE(pixels.adjusted(-1, -1, 1, 1).contains(painted)) << n;
        // Being inside the rectangle would also hold for a tiny mark; this asks for paint over
        // more than half the height.
        EXPECT_GT(painted.height(), 216 / 2) << n;

        // A longer text widens the dial but keeps its height and centre.
        dial->setTime(QStringLiteral("12:43:59"));
        // Neither a wait nor a draw is needed after setTime(): layoutRect() answers for the new
        // text at once, on the frame size of the last draw.
        EXPECT_GT(dial->layoutRect().width(), rect.width()) << n;
        EXPECT_NEAR(dial->layoutRect().height(), rect.height(), 1e-12) << n;
    }
}

TEST(DialTest, OpacityComesFromTheColoursAlpha)
{
    auto dial = shownDial();
    dial->setColor(QColor(255, 255, 255, 255));
    ASSERT_TRUE(skinReady(*dial));
    QImage opaque = fullHdFrame();
    dial->draw(&opaque);
    // Only the alpha differs from the first colour. Text, scale and position stay, so pixel (x, y)
    // means the same spot of the dial in both images.
    dial->setColor(QColor(255, 255, 255, 128));
    ASSERT_TRUE(skinReady(*dial));
    QImage half = fullHdFrame();
    dial->draw(&half);
    // Same shapes at half the opacity: about half the coverage wherever the opaque dial is solid.
    qint64 solid = 0, halfOfSolid = 0;
    // Every third pixel in both directions gives 640 * 360 = 230400 samples instead of about two
    // million.
    for (int y = 0; y < 1080; y += 3)
        for (int x = 0; x < 1920; x += 3)
            if (qAlpha(opaque.pixel(x, y)) == 255) {
                // Only fully opaque samples count; smoothed edges have a lower alpha of their own
                // and would pull the mean down.
                ++solid;
                halfOfSolid += qAlpha(half.pixel(x, y));
            }
    // Stops before a division by zero, and before a mean over too few samples to tell anything.
    ASSERT_GT(solid, 100);
    double const mean = double(halfOfSolid) / solid;
    // One shape of alpha 128 over nothing leaves 128. Two that overlap leave 128 + 128 * 127 /
    // 255, about 192, which still fits under 200.
    EXPECT_GT(mean, 100.0);
    EXPECT_LT(mean, 200.0);
}

TEST(DialTest, ResizeDragsKeepTheOppositeSideAndIgnoreScalesOutOfRange)
{
    // Names the side or corner that must stay in place, which is the one opposite to the press.
    enum Anchor
    {
        KeepLeft,
        KeepRight,
        KeepTop,
        KeepBottom,
        KeepTopLeft,
        KeepTopRight,
        KeepBottomLeft,
        KeepBottomRight
    };
    struct Case
    {
        char const* name;
        // Press point as fractions of the rectangle; move point builds from the rectangle and the wanted scale.
        double px, py;
        Anchor anchor;
        // The dial starts at scale 1, so this is both the scale to reach and the factor on the
        // starting width and height.
        double scale;
        // False for scales outside 0.3 to 2.0. A drag to 2.1 is dropped and leaves scale 1,
        // whereas setScale() would cut it to 2.0.
        bool taken;
    } const cases[] = {
        {"right edge", 1.0, 0.5, KeepLeft, 0.8, true},
        {"left edge", 0.0, 0.5, KeepRight, 1.2, true},
        {"top edge", 0.5, 0.0, KeepBottom, 1.5, true},
        {"bottom edge", 0.5, 1.0, KeepTop, 0.5, true},
        {"top left", 0.0, 0.0, KeepBottomRight, 0.7, true},
        {"top right", 1.0, 0.0, KeepBottomLeft, 1.3, true},
        {"bottom left", 0.0, 1.0, KeepTopRight, 0.4, true},
        {"bottom right", 1.0, 1.0, KeepTopLeft, 1.9, true},
        {"right edge past 2.0", 1.0, 0.5, KeepLeft, 2.1, false},
        {"bottom edge below 0.3", 0.5, 1.0, KeepTop, 0.25, false},
        {"top left past 2.0", 0.0, 0.0, KeepBottomRight, 2.1, false},
    };
    for (auto const& c : cases) {
        // A new dial for each row, so that every drag starts at scale 1 with the centre in the
        // middle of the frame.
        auto dial = shownDial();
        QRectF const r = dial->layoutRect();
        ASSERT_GT(r.width(), 0.0) << c.name;
        // px = 1.0 and py = 0.5 give the middle of the right edge.
        QPointF const press(r.x() + c.px * r.width(), r.y() + c.py * r.height());
        ASSERT_TRUE(dial->mouseLeftButtonPressEvent(press)) << c.name;
        EXPECT_TRUE(dial->isFocused()) << c.name;

        double const w = r.width() * c.scale;
        double const h = r.height() * c.scale;
        QPointF move;
        switch (c.anchor) {
        case KeepLeft:
            // The new width is the pointer's distance from the fixed left side. With a left side
            // at 0.4, a width of 0.2 and scale 0.8, the pointer goes to 0.4 + 0.16 = 0.56.
            move = {r.x() + w, press.y()};
            break;
        case KeepRight:
            // QRectF::right() is exactly x + width, unlike QRect::right(), which is one less; the
            // same goes for bottom().
            move = {r.right() - w, press.y()};
            break;
        case KeepTop:
            move = {press.x(), r.y() + h};
            break;
        case KeepBottom:
            move = {press.x(), r.bottom() - h};
            break;
        // Corners take the scale from the vertical distance alone; the horizontal one is off on purpose.
        case KeepTopLeft:
            move = {r.x() + 0.1, r.y() + h};
            break;
        case KeepTopRight:
            move = {r.right() - 0.05, r.y() + h};
            break;
        case KeepBottomLeft:
            move = {r.x() + 0.02, r.bottom() - h};
            break;
        case KeepBottomRight:
            move = {r.right() - 0.2, r.bottom() - h};
            break;
        }
        QSignalSpy scaleSpy(dial.get(), &Dial::scaleChanged);
        EXPECT_TRUE(dial->mouseMoveEvent(move)) << c.name;
        dial->mouseLeftButtonReleaseEvent(move);
        EXPECT_FALSE(dial->isFocused()) << c.name;
        if (!c.taken) {
            EXPECT_FLOAT_EQ(dial->scale(), 1.0f) << c.name;
            // An exact comparison, since a refused drag must not move the dial even by a rounding
            // error.
            EXPECT_EQ(dial->layoutRect(), r) << c.name;
            EXPECT_EQ(scaleSpy.count(), 0) << c.name;
            continue;
        }
        EXPECT_NEAR(dial->scale(), c.scale, 1e-6) << c.name;
        // One signal for the whole drag: the release at the same point must not set the scale
        // again.
        EXPECT_EQ(scaleSpy.count(), 1) << c.name;
        QRectF expected;
        switch (c.anchor) {
        case KeepLeft:
            // An edge drag fixes one side and stays centred across it, so the dial's position has
            // to move with the scale. In the example of 0.4 and 0.2 the centre goes from 0.5 to
            // 0.4 + 0.08 = 0.48.
            expected = {r.x(), r.center().y() - h / 2, w, h};
            break;
        case KeepRight:
            expected = {r.right() - w, r.center().y() - h / 2, w, h};
            break;
        case KeepTop:
            expected = {r.center().x() - w / 2, r.y(), w, h};
            break;
        case KeepBottom:
            expected = {r.center().x() - w / 2, r.bottom() - h, w, h};
            break;
        case KeepTopLeft:
            // A corner drag fixes two sides, so the centre moves in both directions.
            expected = {r.x(), r.y(), w, h};
            break;
        case KeepTopRight:
            expected = {r.right() - w, r.y(), w, h};
            break;
        case KeepBottomLeft:
            expected = {r.x(), r.bottom() - h, w, h};
            break;
        case KeepBottomRight:
            expected = {r.right() - w, r.bottom() - h, w, h};
            break;
        }
        expectNear(dial->layoutRect(), expected, c.name);
    }
}

TEST(DialTest, MovingInsideKeepsThePressOffsetAndClamps)
{
    auto dial = shownDial();
    QPointF const centre = dial->layoutRect().center();
    // The press is off the centre by (0.01, -0.02), and the drag has to keep that distance. The
    // pointer at (0.3, 0.3) then puts the centre at (0.29, 0.32); without the offset the dial
    // would jump to the pointer.
    ASSERT_TRUE(dial->mouseLeftButtonPressEvent(centre + QPointF(0.01, -0.02)));
    EXPECT_TRUE(dial->mouseMoveEvent(QPointF(0.3, 0.3)));
    EXPECT_NEAR(dial->position().x(), 0.29, 1e-9);
    EXPECT_NEAR(dial->position().y(), 0.32, 1e-9);
    EXPECT_NEAR(dial->layoutRect().center().x(), 0.29, 1e-9);
    // Dragged past the frame's corner the centre stops at it.
    EXPECT_TRUE(dial->mouseMoveEvent(QPointF(1.5, -0.5)));
    // The pointer asks for (1.49, -0.48), which is cut to the corner (1, 0).
    EXPECT_EQ(dial->position(), QPointF(1, 0));
    dial->mouseLeftButtonReleaseEvent(QPointF(1.5, -0.5));

    // Presses miss beyond the 0.015 margin and hit within it.
    QRectF const r = dial->layoutRect();
    // The rectangle was read again because the dial now hangs half outside the frame: centred on y
    // = 0 and 0.2 high, it ends at 0.1. So 0.12 misses and 0.11 hits.
    EXPECT_FALSE(dial->mouseLeftButtonPressEvent(QPointF(r.center().x(), r.bottom() + 0.02)));
    EXPECT_TRUE(dial->mouseLeftButtonPressEvent(QPointF(r.center().x(), r.bottom() + 0.01)));
}

TEST(DialTest, HoverSetsTheCursorAndTheFrameIsDrawnOnlyWhileHoveredOrSelected)
{
    auto dial = shownDial();
    QRectF const r = dial->layoutRect();
    QImage preview(640, 360, QImage::Format_ARGB32_Premultiplied);
    auto drawnPreview = [&] {
        // Cleared on every call, so a frame drawn by an earlier call can't pass for one drawn now.
        preview.fill(Qt::transparent);
        QPainter painter(&preview);
        dial->drawForUser(&painter, QRectF(0, 0, 640, 360));
        return !paintedBounds(preview).isEmpty();
    };
    EXPECT_FALSE(drawnPreview());

    // A move with no press before it only hovers; on the right edge it picks the horizontal resize
    // cursor.
    EXPECT_TRUE(dial->mouseMoveEvent(QPointF(r.right(), r.center().y())));
    EXPECT_EQ(dial->cursorShape(), core::misc::CursorShape::SizeHor);
    EXPECT_TRUE(drawnPreview());
    test_support::keepPicture(preview, QStringLiteral("dial_hover_frame"));
    // The frame lies inside the dial's bounds, 2 pixels wide.
    QRect const painted = paintedBounds(preview);
    EXPECT_LE(std::abs(painted.left() - r.x() * 640), 1.0);
    // The centre stays clear because drawForUser() paints just the outline; the dial itself goes
    // onto the video frame through draw().
    EXPECT_EQ(qAlpha(preview.pixel(int(r.center().x() * 640), int(r.center().y() * 360))), 0);
    // One row below the top edge, the second of the two rows the line covers.
    EXPECT_GT(qAlpha(preview.pixel(int(r.center().x() * 640), int(r.y() * 360) + 1)), 0);

    dial->mouseLeaveEvent();
    EXPECT_FALSE(drawnPreview());
    // Far outside the dial and its margin, so the move is not taken and the cursor goes back to
    // the arrow.
    EXPECT_FALSE(dial->mouseMoveEvent(QPointF(0.01, 0.01)));
    EXPECT_EQ(dial->cursorShape(), core::misc::CursorShape::Arrow);

    // Selection takes hold only during a press on the dial.
    dial->setSelect(true);
    // No press was under way, so the call above changed nothing.
    EXPECT_FALSE(drawnPreview());
    ASSERT_TRUE(dial->mouseLeftButtonPressEvent(r.center()));
    dial->setSelect(true);
    dial->mouseLeftButtonReleaseEvent(r.center());
    // Ends the hover, so that the frame found next can come from the selection alone.
    dial->mouseLeaveEvent();
    EXPECT_TRUE(drawnPreview());
    // Unlike selecting, deselecting works with no press under way.
    dial->setSelect(false);
    EXPECT_FALSE(drawnPreview());
}

TEST(DialTest, AHiddenDialRefusesTheMouseDrawsNothingAndCannotBeSelected)
{
    auto dial = shownDial();
    QRectF const r = dial->layoutRect();
    // Hovers first, so the frame would be due if hiding did not hold it back.
    ASSERT_TRUE(dial->mouseMoveEvent(r.center()));
    QSignalSpy hiddenSpy(dial.get(), &Dial::hidden);
    dial->hide();
    EXPECT_EQ(hiddenSpy.count(), 1);
    EXPECT_FALSE(dial->mouseLeftButtonPressEvent(r.center()));
    EXPECT_FALSE(dial->mouseMoveEvent(r.center()));
    EXPECT_FALSE(dial->isFocused());
    // The press above was refused, so there is none for the selection to take hold of.
    dial->setSelect(true);

    QImage frame = fullHdFrame();
    dial->draw(&frame);
    EXPECT_TRUE(paintedBounds(frame).isEmpty());
    QImage preview(320, 180, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&preview);
        dial->drawForUser(&painter, QRectF(0, 0, 320, 180));
    }
    EXPECT_TRUE(paintedBounds(preview).isEmpty());

    // A press started while shown does not select once hidden either.
    dial->show();
    ASSERT_TRUE(skinReady(*dial));
    // The rectangle read before hiding still fits, since hiding and showing leave scale, position
    // and text alone.
    ASSERT_TRUE(dial->mouseLeftButtonPressEvent(r.center()));
    dial->hide();
    dial->setSelect(true);
    dial->show();
    dial->mouseLeftButtonReleaseEvent(r.center());
    // Hover from before hiding is kept; leaving clears it so only a selection could draw the frame.
    dial->mouseLeaveEvent();
    ASSERT_TRUE(skinReady(*dial));
    preview.fill(Qt::transparent);
    {
        QPainter painter(&preview);
        dial->drawForUser(&painter, QRectF(0, 0, 320, 180));
    }
    EXPECT_TRUE(paintedBounds(preview).isEmpty());
}

TEST(DialTest, TheSkinIsBuiltAsynchronouslyAfterShow)
{
    Dial dial(DialMode::Timer);
    dial.setTime(QStringLiteral("12:43"));
    QImage frame = fullHdFrame();
    dial.show();
    // True however fast the pool is: the result comes as a queued signal, and this thread has run
    // no events since show().
    EXPECT_TRUE(dial.isSkinBuilding());
    // Until the watcher reports back, the dial has no skin: nothing drawn, the rectangle is its centre.
    dial.draw(&frame);
    EXPECT_TRUE(paintedBounds(frame).isEmpty());
    // Without a skin there are no proportions to lay out, so the size is zero at the default
    // position.
    EXPECT_EQ(dial.layoutRect(), QRectF(0.5, 0.5, 0, 0));
    ASSERT_TRUE(skinReady(dial));
    dial.draw(&frame);
    EXPECT_FALSE(paintedBounds(frame).isEmpty());
    EXPECT_GT(dial.layoutRect().width(), 0.0);

    // Two changes in a row: only the newest creation counts.
    dial.setSkin(QStringLiteral(":plugins/clocks/clock4.svg"));
    // The build for clock4 may still be running or already be queued; its result must not replace
    // that of clock5, whichever ends first.
    dial.setSkin(QStringLiteral(":plugins/clocks/clock5.svg"));
    ASSERT_TRUE(skinReady(dial));
    QSizeF const size =
        core::video::time::createSkin(QStringLiteral(":plugins/clocks/clock5.svg"), Qt::white)->size("12:43");
    // The width follows the skin's own proportions, so it shows whose skin is in use. The height
    // is 216 * 0.6 = 129.6 pixels, as this dial keeps its default scale.
    EXPECT_NEAR(dial.layoutRect().width() * 1920, 216.0 * dial.scale() * size.width() / size.height(), 1e-6);
}

TEST(DialTest, UnusableSkinsAndTextsDrawNothing)
{
    // /dev/zero opens but never comes to an end, so reading it whole would not return. The other
    // two name nothing that can be loaded.
    for (QString const& skin : {QStringLiteral("/dev/zero"), QStringLiteral("/nonexistent/clock.svg"),
                                QStringLiteral(":plugins/clocks/clock_99.svg")}) {
        // The wait inside also checks that building ends for an unusable skin, instead of leaving
        // isSkinBuilding() true.
        auto dial = shownDial(skin);
        QImage frame = fullHdFrame();
        dial->draw(&frame);
        EXPECT_TRUE(paintedBounds(frame).isEmpty()) << skin.toStdString();
        // The rectangle shrinks to the centre, which presses still hit within the margin.
        EXPECT_EQ(dial->layoutRect(), QRectF(0.5, 0.5, 0, 0)) << skin.toStdString();
        // 0.01 off the centre in both directions, inside the margin of 0.015.
        EXPECT_TRUE(dial->mouseLeftButtonPressEvent(QPointF(0.51, 0.49))) << skin.toStdString();
        // A resize drag on a dial without size finds no scale and changes nothing.
        EXPECT_TRUE(dial->mouseMoveEvent(QPointF(0.7, 0.7)));
        EXPECT_FLOAT_EQ(dial->scale(), 1.0f);
    }
    // An empty text has no height: no infinite width, nothing drawn.
    auto dial = shownDial();
    dial->setTime(QString());
    QRectF const r = dial->layoutRect();
    // isfinite() is false for NaN as well as infinity, so a division by the zero height shows up
    // whichever of the two it gives.
    EXPECT_TRUE(std::isfinite(r.width()) && std::isfinite(r.height()));
    QImage frame = fullHdFrame();
    dial->draw(&frame);
    EXPECT_TRUE(paintedBounds(frame).isEmpty());
    // A null image is no frame size.
    QImage null;
    dial->draw(&null);
    dial->setTime(QStringLiteral("12:43"));
    // Has a width again without another real frame, because the null image left the size of the
    // last good one in place.
    EXPECT_GT(dial->layoutRect().width(), 0.0);
}

TEST(DialTest, SetRectThenSetScaleCentresTheDialThere)
{
    auto dial = shownDial();
    dial->setRect(QRectF(0.2, 0.3, 0, 0));
    // Only the rectangle's corner counts, as the dial's centre; its zero size is not taken for the
    // dial's.
    EXPECT_EQ(dial->position(), QPointF(0.2, 0.3));
    dial->setScale(0.8f);
    EXPECT_NEAR(dial->layoutRect().center().x(), 0.2, 1e-9);
    EXPECT_NEAR(dial->layoutRect().center().y(), 0.3, 1e-9);
}

TEST(DialTest, SettingsSurviveASecondInstance)
{
    QColor const colour(10, 20, 30, 200);
    {
        // saveToSettings() is not called in this block, so the setters have to store their values
        // themselves before the dial is destroyed.
        Dial dial(DialMode::Stopwatch);
        dial.initFromRootTree({QStringLiteral("dial_test"), QStringLiteral("persisted")});
        dial.show();
        dial.setScale(1.4f);
        dial.setPosition(QPointF(0.25, 0.125));
        dial.setSkin(QStringLiteral(":plugins/clocks/clock6.svg"));
        dial.setColor(colour);
        dial.setTime(QStringLiteral("01:02:03"));
        ASSERT_TRUE(skinReady(dial));
    }
    Dial again(DialMode::Stopwatch);
    // Must be attached before the load, because a dial stored as shown emits shown() while it
    // loads.
    QSignalSpy shownSpy(&again, &Dial::shown);
    again.initFromRootTree({QStringLiteral("dial_test"), QStringLiteral("persisted")});
    EXPECT_FALSE(again.isHidden());
    EXPECT_EQ(shownSpy.count(), 1);
    EXPECT_FLOAT_EQ(again.scale(), 1.4f);
    EXPECT_EQ(again.position(), QPointF(0.25, 0.125));
    EXPECT_EQ(again.skin(), QStringLiteral(":plugins/clocks/clock6.svg"));
    EXPECT_EQ(again.color(), colour);
    EXPECT_EQ(again.time(), QStringLiteral("01:02:03"));
    // Loading a shown dial starts its skin build with no call to show().
    ASSERT_TRUE(skinReady(again));
    QImage frame = fullHdFrame();
    again.draw(&frame);
    EXPECT_FALSE(paintedBounds(frame).isEmpty());

    // A full save writes what setRect left unstored; a partial one writes nothing.
    again.setRect(QRectF(0.75, 0.5, 0, 0));
    // Returns true although nothing is written; the third dial proves that by still finding the
    // old position.
    EXPECT_TRUE(again.saveToSettings(false));
    {
        Dial third(DialMode::Stopwatch);
        third.initFromRootTree({QStringLiteral("dial_test"), QStringLiteral("persisted")});
        EXPECT_EQ(third.position(), QPointF(0.25, 0.125));
    }
    EXPECT_TRUE(again.saveToSettings(true));
    Dial fourth(DialMode::Stopwatch);
    fourth.initFromRootTree({QStringLiteral("dial_test"), QStringLiteral("persisted")});
    EXPECT_EQ(fourth.position(), QPointF(0.75, 0.5));
}

TEST(DialTest, StoredValuesOfOlderVersionsAndBrokenOnesAreMended)
{
    struct Case
    {
        char const* name;
        QVariantMap stored;
        // An unusable scale (0, -3, text) becomes 1.0, while 9 is cut to 2.0. Rows that store no
        // scale expect the default of 0.6.
        float scale;
        QString skin;
        // An old skin name brings its own colour along with the new skin: clock_2 gives clock1
        // with #1C1C16 even though #123456 is stored beside it.
        QColor color;
        QPointF position;
    } const cases[] = {
        {"scale 0", {{"scale", 0.0f}}, 1.0f, ":plugins/clocks/clock1.svg", QColor("#707070"), {0.5, 0.5}},
        {"scale -3", {{"scale", -3.0f}}, 1.0f, ":plugins/clocks/clock1.svg", QColor("#707070"), {0.5, 0.5}},
        {"scale 9", {{"scale", 9.0f}}, 2.0f, ":plugins/clocks/clock1.svg", QColor("#707070"), {0.5, 0.5}},
        {"scale text", {{"scale", "big"}}, 1.0f, ":plugins/clocks/clock1.svg", QColor("#707070"), {0.5, 0.5}},
        {"position outside",
         {{"position", QPointF(-2, 3)}},
         0.6f,
         ":plugins/clocks/clock1.svg",
         QColor("#707070"),
         {0, 1}},
        {"old skin 5",
         {{"skin", ":plugins/clocks/clock_5.svg"}},
         0.6f,
         ":plugins/clocks/clock2.svg",
         QColor("#DB52BE"),
         {0.5, 0.5}},
        {"old skin 2",
         {{"skin", ":plugins/clocks/clock_2.svg"}, {"color", QColor("#123456")}},
         0.6f,
         ":plugins/clocks/clock1.svg",
         QColor("#1C1C16"),
         {0.5, 0.5}},
        {"old skin 10",
         {{"skin", ":plugins/clocks/clock_10.svg"}},
         0.6f,
         ":plugins/clocks/clock2.svg",
         QColor("#000000"),
         {0.5, 0.5}},
        {"colour as text", {{"color", "#00ff00"}}, 0.6f, ":plugins/clocks/clock1.svg", QColor("#00ff00"), {0.5, 0.5}},
    };
    int n = 0;
    for (auto const& c : cases) {
        // A node per row, so that no row reads what another one stored.
        QString const node = QStringLiteral("mended%1").arg(n++);
        {
            // The inner block destroys the writer before the dial loads from the same node.
            StoredValues store(node);
            for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
                ASSERT_TRUE(store.setValue(it.key(), it.value())) << c.name;
        }
        Dial dial(DialMode::Clock);
        dial.initFromRootTree({QStringLiteral("dial_test"), node});
        EXPECT_FLOAT_EQ(dial.scale(), c.scale) << c.name;
        EXPECT_EQ(dial.skin(), c.skin) << c.name;
        EXPECT_EQ(dial.color(), c.color) << c.name;
        EXPECT_EQ(dial.position(), c.position) << c.name;
        EXPECT_TRUE(dial.isHidden()) << c.name;
    }

    // The opacity of older versions moves into the colour's alpha once.
    {
        StoredValues store(QStringLiteral("opacity"));
        ASSERT_TRUE(store.setValue(QStringLiteral("color"), QColor("#808080")));
        ASSERT_TRUE(store.setValue(QStringLiteral("opacity"), 0.5f));
    }
    Dial dial(DialMode::Clock);
    dial.initFromRootTree({QStringLiteral("dial_test"), QStringLiteral("opacity")});
    QColor expected("#808080");
    // setAlpha(128) would not compare equal: QColor keeps 16 bits per channel, where 128 becomes
    // 32896 and 0.5 about 32768.
    expected.setAlphaF(0.5);
    EXPECT_EQ(dial.color(), expected);
    StoredValues after(QStringLiteral("opacity"));
    // Starts as true, so the false checked below must come from getValue().
    bool found = true;
    after.getValue(QStringLiteral("opacity"), QVariant(), &found);
    // If the old key stayed, the next load would apply it again and turn an alpha of 0.5 into
    // 0.25.
    EXPECT_FALSE(found);
    EXPECT_EQ(after.getValue(QStringLiteral("color")).value<QColor>(), expected);
}
