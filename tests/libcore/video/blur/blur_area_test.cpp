/*
 * Follows blur areas through their whole life: vertex pairs become rectangles, a simulated mouse
 * draws them, frames are blurred through them, and the settings bring them back later. Coordinates
 * are fractions of the frame, from 0 at the left and top to 1, and the tests turn them into pixels
 * by the picture's size. An image frame changes only once the area has a painter from
 * initialize(), is visible and holds a rectangle that covers something. The destructor saves too,
 * so the store tests depend on when each object goes.
 */
#include "libcore/video/blur/blur_area.h"

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/misc/cursor.h"
#include "libcore/video/mouse/mouse.h"
#include "libcore/video/mouse/mouse_manager.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/support/child_process.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::misc::CursorShape;
using core::video::blur::BlurArea;
using Vertices = QVector<QPair<QPointF, QPointF>>;

// Alternating black and white columns: a box blur turns any part of it grey, and leaves the rest as it was.
QImage stripes(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x % 2 ? 0xffffffff : 0xff000000);
    return image;
}

// Compares exactly with the columns that stripes() draws, odd ones white, so the area must be in
// the picture's own coordinates. The bottom and right of a QRect are its last row and column,
// hence the <= in both loops.
bool isStriped(QImage const& image, QRect const& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != (x % 2 ? 0xffffffffu : 0xff000000u))
                return false;
    return true;
}

bool isBlurred(QImage const& image, QRect const& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // The pictures hold greys only, so red stands for all three channels. The limits take
            // any average near the middle and turn down untouched black (0) and white (255).
            int const grey = qRed(image.pixel(x, y));
            if (grey < 64 || grey > 192)
                return false;
        }
    return true;
}

// Whichever way a pair was drawn, it must give a rectangle with positive size, cut to the frame,
// and nothing if no surface is left. For example (0.5, 0.75) to (1.5, 1.25) is cut at (1, 1) and
// leaves 0.5 by 0.25. A rectangle inside a larger one is dropped, and the larger of two separate
// ones comes first.
TEST(BlurAreaMask, RectanglesFromVertexPairs)
{
    struct Case
    {
        char const* what;
        Vertices vertices;
        std::list<QRectF> expected;
    } const cases[] = {
        {"a click without a drag", {{{0.3, 0.3}, {0.3, 0.3}}}, {}},
        {"a line covers nothing", {{{0.3, 0.3}, {0.6, 0.3}}}, {}},
        {"drawn backwards", {{{0.6, 0.7}, {0.2, 0.1}}}, {QRectF(0.2, 0.1, 0.4, 0.6)}},
        {"past the left and top", {{{-0.2, -0.1}, {0.3, 0.4}}}, {QRectF(0, 0, 0.3, 0.4)}},
        {"past the right and bottom", {{{0.5, 0.75}, {1.5, 1.25}}}, {QRectF(0.5, 0.75, 0.5, 0.25)}},
        {"wholly right of the frame", {{{1.0, 0.2}, {1.4, 0.4}}}, {}},
        {"one inside another, smaller first",
         {{{0.4, 0.4}, {0.5, 0.5}}, {{0.1, 0.1}, {0.9, 0.9}}},
         {QRectF(0.1, 0.1, 0.8, 0.8)}},
        {"apart, largest first",
         {{{0.0, 0.0}, {0.1, 0.1}}, {{0.5, 0.5}, {0.9, 0.9}}},
         {QRectF(0.5, 0.5, 0.4, 0.4), QRectF(0, 0, 0.1, 0.1)}},
    };
    for (auto const& c : cases) {
        std::list<QRectF> const mask = BlurArea::buildMask(c.vertices);
        // The loop below advances both lists in step, so unequal lengths must end the test here
        // before an iterator runs past the end.
        ASSERT_EQ(mask.size(), c.expected.size()) << c.what;
        auto expected = c.expected.begin();
        for (QRectF const& rect : mask) {
            // Widths and heights are differences of doubles, and 0.6 - 0.2 need not be exactly
            // 0.4, hence the small tolerance.
            EXPECT_NEAR(rect.x(), expected->x(), 1e-9) << c.what;
            EXPECT_NEAR(rect.y(), expected->y(), 1e-9) << c.what;
            EXPECT_NEAR(rect.width(), expected->width(), 1e-9) << c.what;
            EXPECT_NEAR(rect.height(), expected->height(), 1e-9) << c.what;
            ++expected;
        }
    }
}

TEST(BlurAreaEditing, DrawingARectangleWithTheMouse)
{
    core::video::mouse::MouseManager manager(nullptr);
    BlurArea blur(&manager);
    core::video::mouse::Mouse mouse;
    // Mouse events reach the blur area only through this registration, which is undone at the end
    // of the test.
    mouse.registerHandler(&blur, 1);
    QSignalSpy added(&blur, &BlurArea::blurAdded);

    EXPECT_FALSE(blur.isVisible()) << "no stored value: blurring starts off";
    QSignalSpy enabledChanges(&blur, &BlurArea::enabledChanged);
    blur.setEnabled(true);
    blur.setEnabled(true);
    ASSERT_EQ(enabledChanges.count(), 1) << "only a change is told";
    EXPECT_TRUE(enabledChanges.takeFirst().at(0).toBool());
    // The mode changes although the area is still hidden: enabling takes over the mouse mode,
    // while visibility decides whether events are taken.
    EXPECT_EQ(manager.mouseMode(), core::video::mouse::Mode::EditingBlur);
    EXPECT_FALSE(mouse.pressLeftButton(QPointF(0.1, 0.1))) << "hidden: presses are not taken";
    // Completes the refused press, so the real drag below starts with the button up. The
    // existBlur() check shows that neither of the two left an area.
    mouse.releaseLeftButton(QPointF(0.1, 0.1));
    EXPECT_FALSE(blur.mouseMoveEvent(QPointF(0.2, 0.2), Qt::NoModifier)) << "hidden: moves are not taken";
    EXPECT_EQ(blur.cursorShape(), CursorShape::Arrow);
    EXPECT_FALSE(blur.existBlur());

    QSignalSpy visibleChanges(&blur, &BlurArea::visibleChanged);
    blur.setVisible(false);
    EXPECT_EQ(visibleChanges.count(), 0) << "no change, no signal";

    blur.setVisible(true);
    ASSERT_EQ(visibleChanges.count(), 1);
    EXPECT_TRUE(visibleChanges.takeFirst().at(0).toBool());
    EXPECT_TRUE(mouse.move(QPointF(0.05, 0.05), Qt::NoModifier)) << "while editing every position is claimed";
    EXPECT_EQ(mouse.cursorShape(), CursorShape::Brush);
    ASSERT_TRUE(mouse.pressLeftButton(QPointF(0.1, 0.2)));
    // The press alone stores a pair, so an area exists before the button is released.
    EXPECT_TRUE(blur.existBlur());
    // A position on the way: it must not remain in the pair, which ends as (0.1, 0.2) to (0.4,
    // 0.5).
    mouse.move(QPointF(0.3, 0.35), Qt::NoModifier);
    mouse.releaseLeftButton(QPointF(0.4, 0.5));
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(blur.vertices(), (Vertices{{{0.1, 0.2}, {0.4, 0.5}}})) << "the release position closes the pair";

    mouse.move(QPointF(0.9, 0.9), Qt::NoModifier);
    EXPECT_EQ(blur.vertices().size(), 1) << "a move after the release changes nothing";

    // Another owner's mode is left alone when editing ends.
    manager.setMouseMode(core::video::mouse::Mode::Drawing);
    blur.setEnabled(false);
    EXPECT_EQ(manager.mouseMode(), core::video::mouse::Mode::Drawing);
    // Enabling takes the mode over from Drawing, and nobody changes it this time. Ending the
    // editing then sets Normal and does not go back to the earlier Drawing.
    blur.setEnabled(true);
    blur.setEnabled(false);
    EXPECT_EQ(manager.mouseMode(), core::video::mouse::Mode::Normal);
    mouse.unregisterHandler(&blur);
}

TEST(BlurAreaApply, SoftwareFramesAreBlurredInPlaceInsideTheAreasOnly)
{
    core::video::render::CpuContext context;
    BlurArea blur(nullptr);
    blur.setVisible(true);
    // The first pair is drawn backwards and spans 0.25 to 0.5 both ways; the second lies inside
    // it.
    blur.setVertices({{{0.5, 0.5}, {0.25, 0.25}}, {{0.3, 0.3}, {0.4, 0.4}}});
    QSize const size(160, 80);
    std::shared_ptr<core::media::IVideoSample> frame = std::make_shared<core::media::ImageSample>(stripes(size));

    // With a visible area but no painter, the frame comes back as it was and not as null, so
    // frames that arrive before initialize() are not lost.
    EXPECT_EQ(blur.apply(frame), frame) << "no painter yet: unchanged";
    // A reference to the sample's own picture: the checks after the second apply() see the blurred
    // pixels without fetching it again.
    auto& image = static_cast<core::media::ImageSample&>(*frame).image();
    EXPECT_TRUE(isStriped(image, image.rect()));

    blur.initialize(context.factory());
    ASSERT_TRUE(blur.isReady());
    EXPECT_EQ(blur.apply(frame), frame);
    EXPECT_EQ(blur.mask().size(), 1u) << "the inner rectangle is dropped";
    // Pixels 40..79 across and 20..39 down; the edges of the area average fewer pixels, so look inside them.
    EXPECT_TRUE(isBlurred(image, QRect(QPoint(41, 21), QPoint(78, 38))));
    // The four strips above, below, left and right of the area. This form of QRect takes a
    // position and a size, so (0, 40, 160, 40) means rows 40 to 79, whereas two points name the
    // corners, both included.
    EXPECT_TRUE(isStriped(image, QRect(0, 0, 160, 20)));
    EXPECT_TRUE(isStriped(image, QRect(0, 40, 160, 40)));
    EXPECT_TRUE(isStriped(image, QRect(0, 0, 40, 80)));
    EXPECT_TRUE(isStriped(image, QRect(80, 0, 80, 80)));

    // Switched off, or cleared: the next frame passes untouched.
    for (auto const& change : std::vector<std::function<void()>>{[&] { blur.setVisible(false); },
                                                                 [&] {
                                                                     // The step before switched the blur off. It goes
                                                                     // back on here so that only the emptied list can
                                                                     // explain an untouched frame.
                                                                     blur.setVisible(true);
                                                                     blur.clear();
                                                                 }}) {
        change();
        std::shared_ptr<core::media::IVideoSample> next = std::make_shared<core::media::ImageSample>(stripes(size));
        EXPECT_EQ(blur.apply(next), next);
        EXPECT_TRUE(isStriped(static_cast<core::media::ImageSample&>(*next).image(), QRect(QPoint(0, 0), size)));
    }
}

// What a box renderer's frame looks like after the blur area applied its rectangles to a striped picture.
QImage blurredStripes(BlurArea& blur, QSize size)
{
    std::shared_ptr<core::media::IVideoSample> frame = std::make_shared<core::media::ImageSample>(stripes(size));
    auto const result = blur.apply(frame);
    EXPECT_EQ(result, frame);
    // The caller gets a QImage of its own that shares the pixels by reference count, so it stays
    // valid when the sample goes at the end of this function.
    return static_cast<core::media::ImageSample&>(*frame).image();
}

// Draws one rectangle with the mouse from press to release, through a move on the way.
void drag(core::video::mouse::Mouse& mouse, QPointF from, QPointF to)
{
    // If the press is refused, this leaves only the current drag; the test goes on and its picture
    // lacks the rectangle.
    ASSERT_TRUE(mouse.pressLeftButton(from));
    mouse.move((from + to) / 2, Qt::NoModifier);
    mouse.move(to, Qt::NoModifier);
    mouse.releaseLeftButton(to);
}

TEST(BlurAreaApply, DraggedRectanglesBlurTheSameRegionWhicheverWayTheyAreDrawn)
{
    core::video::render::CpuContext context;
    core::video::mouse::MouseManager manager(nullptr);
    core::video::mouse::Mouse mouse;
    QSize const size(200, 100);

    auto const drawn = [&](std::vector<std::pair<QPointF, QPointF>> const& drags) {
        // A new area for each picture, so no rectangle from an earlier call gets in.
        BlurArea blur(&manager);
        mouse.registerHandler(&blur, 1);
        blur.setVisible(true);
        blur.setEnabled(true);
        for (auto const& [from, to] : drags)
            drag(mouse, from, to);
        blur.setEnabled(false);
        // The mouse outlives this blur area, so the registration has to end before the lambda
        // returns.
        mouse.unregisterHandler(&blur);
        // The painter comes after the drawing, which shows that areas can be edited without one.
        blur.initialize(context.factory());
        return blurredStripes(blur, size);
    };

    // Pixels 40..119 across and 20..69 down.
    QImage const expected = drawn({{{0.2, 0.2}, {0.6, 0.7}}});
    test_support::keepPicture(expected, QStringLiteral("blur_area_dragged"));
    EXPECT_TRUE(isBlurred(expected, QRect(QPoint(41, 21), QPoint(118, 68))));
    EXPECT_TRUE(isStriped(expected, QRect(0, 0, 200, 20)));
    EXPECT_TRUE(isStriped(expected, QRect(0, 70, 200, 30)));
    EXPECT_TRUE(isStriped(expected, QRect(0, 0, 40, 100)));
    EXPECT_TRUE(isStriped(expected, QRect(120, 0, 80, 100)));

    struct Case
    {
        char const* what;
        std::vector<std::pair<QPointF, QPointF>> drags;
    } const cases[] = {
        {"bottom-right to top-left", {{{0.6, 0.7}, {0.2, 0.2}}}},
        {"top-right to bottom-left", {{{0.6, 0.2}, {0.2, 0.7}}}},
        {"bottom-left to top-right", {{{0.2, 0.7}, {0.6, 0.2}}}},
        {"a smaller one inside drawn first", {{{0.3, 0.3}, {0.5, 0.5}}, {{0.2, 0.2}, {0.6, 0.7}}}},
        {"a smaller one inside drawn after", {{{0.2, 0.2}, {0.6, 0.7}}, {{0.5, 0.6}, {0.25, 0.3}}}},
        {"the same one twice", {{{0.2, 0.2}, {0.6, 0.7}}, {{0.6, 0.7}, {0.2, 0.2}}}},
    };
    // The pictures must match pixel for pixel. In the last case each rectangle holds the other, so
    // exactly one may be dropped: without both the stripes would stay, and with both the region
    // would be averaged twice.
    for (auto const& c : cases)
        EXPECT_EQ(drawn(c.drags), expected) << c.what << ": a region blurred again on its own would show";

    // Dragged past the frame's corner: clipped to the frame, as if released on the corner.
    QImage const past = drawn({{{0.7, 0.6}, {1.3, 1.4}}});
    test_support::keepPicture(past, QStringLiteral("blur_area_dragged_past_the_edge"));
    // The corner (1.3, 1.4) is cut to (1, 1), which leaves columns 140 to 199 and rows 60 to 99 of
    // the 200 by 100 picture.
    EXPECT_EQ(past, drawn({{{0.7, 0.6}, {1.0, 1.0}}}));
    EXPECT_TRUE(isBlurred(past, QRect(QPoint(141, 61), QPoint(198, 98))));
    EXPECT_TRUE(isStriped(past, QRect(0, 0, 140, 100)));
    EXPECT_TRUE(isStriped(past, QRect(0, 0, 200, 60)));
    // Dragged from outside the frame over its left and top edges.
    EXPECT_EQ(drawn({{{-0.5, -0.3}, {0.2, 0.4}}}), drawn({{{0.0, 0.0}, {0.2, 0.4}}}));
}

TEST(BlurAreaApply, AClickWithoutADragHoldsAnAreaThatBlursNothing)
{
    core::video::render::CpuContext context;
    core::video::mouse::MouseManager manager(nullptr);
    core::video::mouse::Mouse mouse;
    BlurArea blur(&manager);
    mouse.registerHandler(&blur, 1);
    blur.setVisible(true);
    blur.setEnabled(true);
    ASSERT_TRUE(mouse.pressLeftButton(QPointF(0.4, 0.4)));
    mouse.releaseLeftButton(QPointF(0.4, 0.4));
    mouse.unregisterHandler(&blur);
    // The pair is kept although its points are equal. existBlur() and vertices() speak of what was
    // drawn, while mask() holds only rectangles that cover something, so the two can disagree.
    EXPECT_TRUE(blur.existBlur());
    EXPECT_EQ(blur.vertices(), (Vertices{{{0.4, 0.4}, {0.4, 0.4}}}));

    blur.initialize(context.factory());
    QSize const size(80, 40);
    // The area is visible and has a painter, so only the empty mask can account for the unchanged
    // picture.
    EXPECT_EQ(blurredStripes(blur, size), stripes(size));
    EXPECT_TRUE(blur.mask().empty());
}

TEST(BlurAreaApply, FramesOffTheImagePathGoToTheFactoryPainter)
{
    // The software back-end's factory painter is the software blur, which cannot take a frame on the GPU.
    core::video::render::CpuContext context;
    BlurArea blur(nullptr);
    blur.setVisible(true);
    blur.initialize(context.factory());
    std::shared_ptr<core::media::IVideoSample> gpuFrame = std::make_shared<core::media::TextureSample>(nullptr, false);
    // With nothing to blur the frame is passed on before its kind matters, so even one that the
    // painter cannot take comes back.
    EXPECT_EQ(blur.apply(gpuFrame), gpuFrame) << "no areas: nothing to refuse";
    blur.setVertices({{{0.1, 0.1}, {0.9, 0.9}}});
    // Null is how a refusal is told. If the frame came back instead, the caller could not know
    // that it had not been blurred.
    EXPECT_EQ(blur.apply(gpuFrame), nullptr);
    std::shared_ptr<core::media::IVideoSample> none;
    // A null frame gives null, also with areas set and a painter ready.
    EXPECT_EQ(blur.apply(none), nullptr);
}

TEST(BlurAreaStore, ASecondBlurAreaOverTheSameSettingsReadsWhatTheFirstLeft)
{
    // The second pair is a click and the third is drawn backwards, so the comparison below fails
    // if saving drops or reorders points.
    Vertices const areas{{{0.1, 0.2}, {0.3, 0.4}}, {{0.6, 0.6}, {0.6, 0.6}}, {{0.9, 0.9}, {0.5, 0.7}}};
    {
        // Each object lives in a block of its own, because the destructor's save must have run
        // before the next object reads the settings.
        BlurArea first(nullptr);
        // The three objects read each other's values because they use the same root name. The
        // child tests further down use another one.
        first.initFromRoot("blur_in_process");
        EXPECT_FALSE(first.isVisible()) << "a box without a stored flag starts with blurring off";
        first.setVisible(true);
        first.setVertices(areas);
        // The destructor writes both values.
    }
    {
        BlurArea second(nullptr);
        second.initFromRoot("blur_in_process");
        EXPECT_TRUE(second.isVisible());
        EXPECT_EQ(second.vertices(), areas) << "the order and the click without a drag are kept";
        second.clear();
        // The result is true although nothing was written, so true does not prove that a value was
        // stored. The emptied list is left for the destructor to save.
        EXPECT_TRUE(second.saveToSettings(false)) << "a partial save writes nothing";
    }
    {
        BlurArea third(nullptr);
        third.initFromRoot("blur_in_process");
        EXPECT_TRUE(third.vertices().isEmpty()) << "the destructor's save deleted the emptied list";
        third.setVisible(false);
        EXPECT_TRUE(third.saveToSettings(true));
        // The object before this one left the flag true in the settings. The reload must find the
        // false just saved and not bring the old value back.
        third.loadFromSettings();
        EXPECT_FALSE(third.isVisible());
    }
}

// The children depend on their order and on the one data folder they all get: values are written,
// checked, emptied and checked again. Each is a process of its own, so nothing still held in
// memory can pass for a stored value. The folder must last until the final child has ended.
TEST(BlurAreaRestart, AreasAndVisibilitySurviveANewProcess)
{
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    test_support::runChild("BlurAreaChild.DISABLED_Write", dataHome);
    test_support::runChild("BlurAreaChild.DISABLED_Read", dataHome);
    test_support::runChild("BlurAreaChild.DISABLED_Empty", dataHome);
    test_support::runChild("BlurAreaChild.DISABLED_ReadEmpty", dataHome);
}

// The writing and the reading child each build this list for themselves, so only the settings
// carry values between them.
Vertices const kStored{{{0.1, 0.2}, {0.3, 0.4}}, {{0.5, 0.5}, {0.5, 0.5}}};

// The DISABLED_ prefix keeps GoogleTest from running this in an ordinary run, where it would have
// no partner. The restart test names it in full to run it in a child process, and the same holds
// for the three below.
TEST(BlurAreaChild, DISABLED_Write)
{
    BlurArea blur(nullptr);
    blur.initFromRoot("blur");
    blur.setVisible(true);
    blur.setVertices(kStored);
    ASSERT_TRUE(blur.save(true));
}

// This object saves as well when it goes, but it holds what it has just loaded, so the next child
// still finds the same values.
TEST(BlurAreaChild, DISABLED_Read)
{
    BlurArea blur(nullptr);
    blur.initFromRoot("blur");
    EXPECT_TRUE(blur.isVisible());
    EXPECT_EQ(blur.vertices(), kStored) << "a degenerate pair is kept with the rest";
}

TEST(BlurAreaChild, DISABLED_Empty)
{
    BlurArea blur(nullptr);
    blur.initFromRoot("blur");
    blur.clear();
    blur.setVisible(false);
    // No explicit save: the destructor writes the values.
}

// False is also what a box without a stored flag gives. The earlier reading child saw true under
// the same root, so false here means that the emptying child's destructor replaced it.
TEST(BlurAreaChild, DISABLED_ReadEmpty)
{
    BlurArea blur(nullptr);
    blur.initFromRoot("blur");
    EXPECT_FALSE(blur.isVisible());
    EXPECT_TRUE(blur.vertices().isEmpty());
    EXPECT_FALSE(blur.existBlur());
}

} // namespace
