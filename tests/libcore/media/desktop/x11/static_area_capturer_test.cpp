/*
 * Runs the area capturer against a test X server with two monitors side by side, each 640x1024,
 * and checks the frames it hands out. Frames arrive asynchronously, so most tests start a
 * capturer, wait in freshFrames for samples not seen before, and then check rectangles, sizes or
 * pixels. A frame counts as new when its sample pointer differs from the earlier ones. Colours are
 * checked by reading the image behind a sample or by drawing the capturer into a picture.
 */
#include "libcore/media/desktop/x11/static_area_capturer.h"

#include "libcore/media/desktop/x11/display_helpers.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/painter.h"
#include "tests/libcore/media/desktop/x11/desktop_x11_fixture.h"

namespace {

using core::media::ImageSample;
using core::media::desktop::DesktopFrame;
using core::media::desktop::x11::StaticAreaCapturer;
using desktop_test::waitUntil;
using namespace std::chrono_literals;

// Gives a null image when the sample is of another kind, so a caller's size check fails instead of
// a null pointer being read.
QImage imageOf(DesktopFrame const& frame)
{
    auto const* sample = dynamic_cast<ImageSample const*>(frame.sample.get());
    return sample ? sample->image() : QImage();
}

// Keeps the order of the frames, so callers that don't care about display order sort the result or
// use contains.
QVector<QRect> rectsOf(QVector<DesktopFrame> const& frames)
{
    QVector<QRect> rects;
    for (DesktopFrame const& frame : frames)
        rects.append(frame.rect);
    return rects;
}

// Waits until the capturer has a frame for each of count displays, and a newer one than any it had before.
QVector<DesktopFrame> freshFrames(StaticAreaCapturer& capturer, int count)
{
    // This copy holds shared pointers to the old samples. They stay alive during the wait, so a
    // new sample cannot get the address of an old one and be mistaken for it.
    QVector<DesktopFrame> const before = capturer.currentFrames();
    QVector<DesktopFrame> now;
    waitUntil([&] {
        now = capturer.currentFrames();
        if (now.size() != count)
            return false;
        for (DesktopFrame const& frame : now) {
            for (DesktopFrame const& old : before) {
                // One sample carried over rejects the whole set, so with two displays both must
                // have delivered since the snapshot. With an empty snapshot the first set of the
                // right size is enough.
                if (old.sample == frame.sample)
                    return false;
            }
        }
        return true;
    });
    // The result of the wait is not passed on: after a timeout this is simply the last set read,
    // whatever its size. That is why callers check the size before they index into it.
    return now;
}

class StaticAreaCapturerTest : public desktop_test::TwoMonitorTest
{
};

struct SplitCase
{
    char const* what;
    QRect area;
    QVector<QRect> expected;
};

TEST_F(StaticAreaCapturerTest, ADesktopAreaIsSplitPerDisplay)
{
    // The monitors meet at x = 640. The area from x = 600 to 700 therefore splits into 40 columns
    // on the left display and 60 on the right, and a null rectangle means the whole desktop.
    SplitCase const cases[] = {
        {"the whole desktop", QRect(), {QRect(0, 0, 640, 1024), QRect(640, 0, 640, 1024)}},
        {"across the edge", QRect(600, 100, 100, 200), {QRect(600, 100, 40, 200), QRect(640, 100, 60, 200)}},
        {"on one display", QRect(700, 10, 50, 50), {QRect(700, 10, 50, 50)}},
    };
    for (SplitCase const& c : cases) {
        StaticAreaCapturer capturer(c.area, &core);
        // A capturer made from an area alone reports display 0, while one made for a display
        // reports that display's id.
        EXPECT_EQ(capturer.displayID(), 0u);
        EXPECT_EQ(capturer.area(), c.area);
        EXPECT_TRUE(capturer.currentFrames().isEmpty()) << c.what;
        capturer.start();
        QVector<DesktopFrame> const frames = freshFrames(capturer, c.expected.size());
        ASSERT_EQ(frames.size(), c.expected.size()) << c.what;
        QVector<QRect> rects = rectsOf(frames);
        // Frames are ordered by display id, which need not run from left to right, while the
        // expected rectangles are written from left to right.
        std::sort(rects.begin(), rects.end(), [](QRect const& a, QRect const& b) { return a.x() < b.x(); });
        EXPECT_EQ(rects, c.expected) << c.what;
        for (DesktopFrame const& frame : frames)
            EXPECT_EQ(frame.sample->size(), frame.rect.size()) << c.what;
    }
}

// Frames come in ascending display id order, whatever the displays' positions.
TEST_F(StaticAreaCapturerTest, FramesComeInDisplayIdOrder)
{
    StaticAreaCapturer capturer(QRect(), &core);
    capturer.start();
    QVector<DesktopFrame> const frames = freshFrames(capturer, 2);
    ASSERT_EQ(frames.size(), 2);
    unsigned int const first = displayAt(frames[0].rect.topLeft());
    unsigned int const second = displayAt(frames[1].rect.topLeft());
    EXPECT_LT(first, second);
}

TEST_F(StaticAreaCapturerTest, TheResolutionHintScalesEveryStreamAlike)
{
    StaticAreaCapturer capturer(QRect(), &core);
    // The desktop is 1280x1024, so fitting it into 640x512 gives a factor of 0.5, and each
    // 640x1024 display becomes 320x512.
    capturer.setMaxResolutionHint(QSize(640, 512));
    capturer.start();
    QVector<DesktopFrame> frames = freshFrames(capturer, 2);
    ASSERT_EQ(frames.size(), 2);
    for (DesktopFrame const& frame : frames) {
        EXPECT_EQ(frame.sample->size(), QSize(320, 512));
        // The rectangle is still the part of the desktop shown.
        EXPECT_EQ(frame.rect.size(), QSize(640, 1024));
    }
    // A hint larger than the desktop does not enlarge anything: frames return to native size.
    // Frames made under the old hint can still be current for a moment, hence the wait.
    capturer.setMaxResolutionHint(QSize(4000, 4000));
    ASSERT_TRUE(waitUntil([&] {
        QVector<DesktopFrame> const now = capturer.currentFrames();
        return now.size() == 2 && now[0].sample->size() == QSize(640, 1024) &&
               now[1].sample->size() == QSize(640, 1024);
    }));
}

// A window of its own colour on the right display, found in that display's frames, and in the desktop's when
// they are drawn into a picture of half the size.
TEST_F(StaticAreaCapturerTest, AWindowOnTheSecondDisplayIsFoundInItsPlace)
{
    // In the right display's own coordinates the window starts at 700 - 640 = 60 and covers
    // columns 60 to 159 and rows 200 to 279. The pixels checked below are its first and last
    // corner, then the background one step to the left and one step below.
    x.createWindow(700, 200, 100, 80, 0xff8800);
    unsigned int const right = displayAt(QPoint(640, 0));
    StaticAreaCapturer display(right, QRect(), &core);
    EXPECT_EQ(display.displayID(), right);
    display.setCursorCaptured(false);
    display.start();
    QVector<DesktopFrame> const frames = freshFrames(display, 1);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].rect, QRect(640, 0, 640, 1024));
    QImage const image = imageOf(frames[0]);
    ASSERT_EQ(image.size(), QSize(640, 1024));
    EXPECT_EQ(image.pixel(60, 200), qRgb(0xff, 0x88, 0x00));
    EXPECT_EQ(image.pixel(60 + 99, 200 + 79), qRgb(0xff, 0x88, 0x00));
    EXPECT_EQ(image.pixel(59, 200), qRgb(0x10, 0x10, 0x10));
    EXPECT_EQ(image.pixel(60, 280), qRgb(0x10, 0x10, 0x10));

    StaticAreaCapturer desktop(QRect(), &core);
    desktop.setCursorCaptured(false);
    desktop.start();
    ASSERT_EQ(freshFrames(desktop, 2).size(), 2);
    QImage picture(640, 512, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QRect painted;
    {
        // The painter lives in its own block so that it is finished before the picture's pixels
        // are read.
        core::video::helpers::Painter painter(&picture, nullptr);
        desktop.draw(&painter, QRectF(0, 0, 640, 512), &painted);
    }
    EXPECT_EQ(painted, QRect(0, 0, 640, 512));
    // At half size the window's corner (700, 200) lands on (350, 100) and its 100x80 pixels become
    // 50x40, so this is its centre.
    EXPECT_EQ(picture.pixel(350 + 25, 100 + 20), qRgb(0xff, 0x88, 0x00));
    // This point is (200, 200) on the left display. Seeing the desktop background instead of the
    // white fill shows that the left display was drawn as well.
    EXPECT_EQ(picture.pixel(100, 100), qRgb(0x10, 0x10, 0x10));
}

TEST_F(StaticAreaCapturerTest, ARectangleOffTheDisplayCapturesNothing)
{
    unsigned int const left = displayAt(QPoint(0, 0));
    // The left display ends at x = 640, so a rectangle starting at 700 has nothing in common with
    // it.
    StaticAreaCapturer capturer(left, QRect(700, 0, 10, 10), &core);
    capturer.start();
    // There is no event to wait for when nothing should happen, so a fixed pause gives an unwanted
    // frame time to appear.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(capturer.currentFrames().isEmpty());
    QImage picture(64, 64, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        core::video::helpers::Painter painter(&picture, nullptr);
        capturer.draw(&painter, QRectF(0, 0, 64, 64));
    }
    // Drawing without frames leaves the target as it was, so the white fill survives.
    EXPECT_EQ(picture.pixel(10, 10), qRgb(255, 255, 255));
    // A display that is not there at all.
    StaticAreaCapturer missing(0x7ffffff0u, QRect(), &core);
    missing.start();
    EXPECT_TRUE(missing.currentFrames().isEmpty());
}

TEST_F(StaticAreaCapturerTest, StoppedCapturersKeepTheirLastFrames)
{
    // The area crosses x = 640, which gives two streams and so two frames to compare.
    StaticAreaCapturer capturer(QRect(600, 0, 100, 100), &core);
    capturer.start();
    QVector<DesktopFrame> const frames = freshFrames(capturer, 2);
    ASSERT_EQ(frames.size(), 2);
    capturer.stop();
    // A grab already under way when stop is called may still deliver; the pause lets it finish
    // before the reference frames are taken.
    std::this_thread::sleep_for(100ms);
    QVector<DesktopFrame> const kept = capturer.currentFrames();
    std::this_thread::sleep_for(200ms);
    QVector<DesktopFrame> const later = capturer.detachedCurrentFrames();
    ASSERT_EQ(later.size(), 2);
    EXPECT_EQ(later[0].sample, kept[0].sample);
    EXPECT_EQ(later[1].sample, kept[1].sample);

    // Started again, detaching hands out the frames and goes on with fresh ones.
    capturer.start();
    ASSERT_EQ(freshFrames(capturer, 2).size(), 2);
    QVector<DesktopFrame> const detached = capturer.detachedCurrentFrames();
    ASSERT_EQ(detached.size(), 2);
    ASSERT_EQ(freshFrames(capturer, 2).size(), 2);
}

TEST_F(StaticAreaCapturerTest, TheFrameRateHintLimitsTheFrames)
{
    StaticAreaCapturer capturer(QRect(0, 0, 64, 64), &core);
    // Five frames a second are 200 ms apart, so one second holds about five changes. The upper
    // bound of 6 leaves room for one more at the edge, and the lower bound shows that the stream
    // has not stalled.
    capturer.setFPSHint(5);
    capturer.start();
    ASSERT_EQ(freshFrames(capturer, 1).size(), 1);
    int changes = 0;
    // Taking the front is allowed because freshFrames has just returned one frame. Holding the
    // sample also keeps its address from being reused, so the pointer comparison below counts real
    // changes.
    std::shared_ptr<core::media::IVideoSample> last = capturer.currentFrames().front().sample;
    auto const end = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < end) {
        std::shared_ptr<core::media::IVideoSample> const now = capturer.currentFrames().front().sample;
        if (now != last) {
            ++changes;
            last = now;
        }
        // Polling every 2 ms is far quicker than the 200 ms between frames, so two changes are not
        // counted as one.
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_LE(changes, 6);
    EXPECT_GE(changes, 1);
    // No limit any more.
    capturer.setFPSHint(0);
    changes = 0;
    auto const end2 = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < end2) {
        std::shared_ptr<core::media::IVideoSample> const now = capturer.currentFrames().front().sample;
        if (now != last) {
            ++changes;
            last = now;
        }
        std::this_thread::sleep_for(2ms);
    }
    // More than 10 changes in a second is out of reach at the old limit of 5, so passing means the
    // limit was lifted on the running capturer.
    EXPECT_GT(changes, 10);
}

// A third monitor comes and goes: the desktop capture follows, and keeps the frames of the displays that stay.
TEST_F(StaticAreaCapturerTest, TheDesktopCaptureFollowsDisplayChanges)
{
    StaticAreaCapturer capturer(QRect(), &core);
    capturer.start();
    ASSERT_EQ(freshFrames(capturer, 2).size(), 2);

    // Overlapping both, but with bounds of its own: a display, not a mirror.
    ASSERT_TRUE(x.setMonitor("VZ-BOTTOM", 320, 512, 640, 512));
    // The capturer is not restarted: the running one has to notice the new monitor and add a
    // stream for it.
    ASSERT_TRUE(waitUntil([&] { return capturer.currentFrames().size() == 3; }));
    QVector<QRect> rects = rectsOf(capturer.currentFrames());
    EXPECT_TRUE(rects.contains(QRect(320, 512, 640, 512)));
    EXPECT_TRUE(rects.contains(QRect(640, 0, 640, 1024)));

    ASSERT_TRUE(x.removeMonitor("VZ-BOTTOM"));
    ASSERT_TRUE(waitUntil([&] { return capturer.currentFrames().size() == 2; }));
    rects = rectsOf(capturer.currentFrames());
    EXPECT_FALSE(rects.contains(QRect(320, 512, 640, 512)));
    // Two new samples after the removal show that the remaining streams still run and are not just
    // showing old frames.
    ASSERT_EQ(freshFrames(capturer, 2).size(), 2);
}

} // namespace
