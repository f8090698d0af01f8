/*
 * Runs the window capturer and the window geometry query against real windows on an X display and
 * checks the pictures pixel by pixel. A test creates a window over its own connection, starts a
 * capturer on that window's id and polls currentFrame() until a picture passes a check, because
 * pictures arrive while the test thread goes on. Windows are then moved, hidden, resized or
 * destroyed from outside the capturer, which has to notice the change itself. The steady-state
 * tests at the end ask for a very high rate and tell pictures apart by their sample pointers, to
 * see how picture memory is reused and that a held picture stays untouched.
 */
#include "libcore/media/desktop/window_info.h"
#include "libcore/media/desktop/x11/window_capturer.h"
#include "libcore/media/image_sample.h"

#include "tests/libcore/media/desktop/desktop_test_helpers.h"
#include "tests/support/neutral_core.h"
#include "tests/support/page_faults.h"
#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {

using core::media::ImageSample;
using core::media::desktop::DesktopFrame;
using core::media::desktop::getWindowInfo;
using core::media::desktop::IncludeVisibleBounds;
using core::media::desktop::WindowInfo;
using core::media::desktop::WindowInfoOptions;
using core::media::desktop::x11::WindowCapturer;
using desktop_test::allPixels;
using desktop_test::waitFor;

// A dynamic_cast of a null pointer gives null, so a frame without a sample and a frame with a
// sample of another type both come back as a null image.
QImage imageOf(DesktopFrame const& frame)
{
    auto const* image = dynamic_cast<ImageSample const*>(frame.sample.get());
    return image ? image->image() : QImage();
}

// GoogleTest builds a new fixture object for each test, so no test inherits windows or a
// connection from the one before through these members.
class WindowCapturerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps GoogleTest from running the test body, so the bodies
        // can use the connection without checking it again.
        if (!x.ok())
            GTEST_FAIL() << "no X server at DISPLAY";
        // Window colours are given as 0xRRGGBB pixel values and compared with qRgb() results,
        // which only works on a visual that lays out its pixels that way.
        ASSERT_TRUE(x.hasPlainTrueColor());
    }

    // Waits for a picture that passes the check and returns it.
    DesktopFrame waitForFrame(WindowCapturer const& capturer, std::function<bool(DesktopFrame const&)> const& check)
    {
        // When waitFor() gives up, its result is dropped and the last polled frame is returned,
        // which may have no sample or may fail the check. Callers therefore have to test the
        // returned frame themselves.
        DesktopFrame frame;
        waitFor([&] {
            frame = capturer.currentFrame();
            // The sample is tested first, so a check never sees a frame without one; a check that
            // just returns true thus means "any picture at all".
            return frame.sample && check(frame);
        });
        return frame;
    }

    // Capturers get a pointer to this core. They are locals of the test bodies, so they are gone
    // before the fixture's members are destroyed.
    test_support::NeutralCore core;
    test_x11::Display x;
};

TEST_F(WindowCapturerTest, WindowInfoMatchesXwininfoAndClipsToTheDesktop)
{
    xcb_window_t const window = x.createWindow(130, 70, 320, 200, 0x2040a0);
    WindowInfo info = getWindowInfo(int(window), WindowInfoOptions());
    EXPECT_EQ(info.windowId, int(window));
    EXPECT_TRUE(info.exists);
    EXPECT_TRUE(info.onScreen);
    // The bounds are compared with what xwininfo reads from the server as well as with the
    // requested place, so a window put elsewhere than asked would show up as a difference between
    // the two checks.
    EXPECT_EQ(info.bounds, desktop_test::xwininfoBounds(window));
    EXPECT_EQ(info.bounds, QRect(130, 70, 320, 200));
    // Asked without the option, the visible part stays null.
    EXPECT_TRUE(info.visibleBounds.isNull());

    // A window hanging off the left edge of the only display.
    xcb_window_t const partly = x.createWindow(-100, 50, 800, 600, 0x102030);
    info = getWindowInfo(int(partly), IncludeVisibleBounds);
    EXPECT_EQ(info.bounds, QRect(-100, 50, 800, 600));
    EXPECT_EQ(info.bounds, desktop_test::xwininfoBounds(partly));
    // The window covers columns -100 to 699. Cutting off the 100 columns left of 0 leaves 700,
    // while rows 50 to 649 all lie on the screen and keep the height of 600.
    EXPECT_EQ(info.visibleBounds, QRect(0, 50, 700, 600));

    // Moved by another client: the next question sees the new place.
    ASSERT_TRUE(desktop_test::xdotool({"windowmove", QString::number(window), "400", "300"}));
    x.sync();
    // This windowmove is run without --sync, so xdotool may return before the server has moved the
    // window; the position is polled instead of read once.
    EXPECT_TRUE(
        waitFor([&] { return getWindowInfo(int(window), WindowInfoOptions()).bounds.topLeft() == QPoint(400, 300); }));
    EXPECT_EQ(getWindowInfo(int(window), WindowInfoOptions()).bounds, desktop_test::xwininfoBounds(window));

    // Unmapped: it exists, but it is not on screen.
    ASSERT_TRUE(desktop_test::xdotool({"windowunmap", "--sync", QString::number(window)}));
    // With --sync xdotool returns only after the window is unmapped, so one query is enough here.
    info = getWindowInfo(int(window), IncludeVisibleBounds);
    EXPECT_TRUE(info.exists);
    EXPECT_FALSE(info.onScreen);

    x.destroy(window);
    // The id now names nothing. The query has to answer with exists false and null rectangles, not
    // with the values it gave for this id before.
    info = getWindowInfo(int(window), IncludeVisibleBounds);
    EXPECT_FALSE(info.exists);
    EXPECT_FALSE(info.onScreen);
    EXPECT_TRUE(info.bounds.isNull());
    EXPECT_TRUE(info.visibleBounds.isNull());
    // Zero is X's None, and -5 as an unsigned 32-bit number has its top bits set, which X resource
    // ids never have. Neither can name a window.
    EXPECT_FALSE(getWindowInfo(0, WindowInfoOptions()).exists);
    EXPECT_FALSE(getWindowInfo(-5, WindowInfoOptions()).exists);
}

TEST_F(WindowCapturerTest, CapturesTheWindowAndFollowsItWhenMoved)
{
    xcb_window_t const window = x.createWindow(200, 150, 160, 100, 0xc03020);
    WindowCapturer capturer(int(window), &core);
    // The pointer may rest anywhere on the screen; with the cursor drawn in, a comparison of all
    // pixels with one colour could fail.
    capturer.setCursorCaptured(false);
    EXPECT_TRUE(capturer.isValid());
    EXPECT_FALSE(capturer.capturingEnabled());
    // Idle: no picture is taken before capturing is enabled.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(capturer.currentFrame().sample);

    capturer.setCapturingEnabled(true);
    EXPECT_TRUE(capturer.capturingEnabled());
    DesktopFrame frame = waitForFrame(capturer, [](DesktopFrame const&) { return true; });
    ASSERT_TRUE(frame.sample);
    // The rect is in desktop coordinates, while the image starts at the window's own corner:
    // desktop point (200, 150) is image pixel (0, 0).
    EXPECT_EQ(frame.rect, QRect(200, 150, 160, 100));
    QImage image = imageOf(frame);
    ASSERT_EQ(image.size(), QSize(160, 100));
    QString failure;
    EXPECT_TRUE(allPixels(image, image.rect(), qRgb(0xc0, 0x30, 0x20), &failure)) << failure.toStdString();

    ASSERT_TRUE(desktop_test::xdotool({"windowmove", QString::number(window), "500", "420"}));
    // The window looks the same before and after the move, so only the frame's rect tells a new
    // picture from an old one.
    frame = waitForFrame(capturer, [](DesktopFrame const& f) { return f.rect.topLeft() == QPoint(500, 420); });
    EXPECT_EQ(frame.rect, QRect(500, 420, 160, 100));
    EXPECT_EQ(frame.rect, desktop_test::xwininfoBounds(window));
    EXPECT_TRUE(allPixels(imageOf(frame), QRect(0, 0, 160, 100), qRgb(0xc0, 0x30, 0x20), &failure))
        << failure.toStdString();
}

TEST_F(WindowCapturerTest, WindowsLyingOverItDoNotShow)
{
    // This window spans columns 100 to 299 and the one created later starts at 200, so the
    // right-hand 100 columns are covered.
    xcb_window_t const window = x.createWindow(100, 100, 200, 120, 0x30a050);
    WindowCapturer capturer(int(window), &core);
    capturer.setCursorCaptured(false);
    capturer.setCapturingEnabled(true);
    ASSERT_TRUE(waitForFrame(capturer, [](DesktopFrame const&) { return true; }).sample);
    // A window on top covering half of it.
    x.createWindow(200, 100, 200, 120, 0xffffff);
    // Pictures taken from now on still show only the window's own colour.
    DesktopFrame const before = capturer.currentFrame();
    // Holding before keeps its sample alive, so no later sample can be allocated at the same
    // address, and an unequal pointer really means another picture.
    DesktopFrame const frame = waitForFrame(capturer, [&](DesktopFrame const& f) { return f.sample != before.sample; });
    QString failure;
    EXPECT_TRUE(allPixels(imageOf(frame), QRect(0, 0, 200, 120), qRgb(0x30, 0xa0, 0x50), &failure))
        << failure.toStdString();
}

TEST_F(WindowCapturerTest, HiddenWindowGivesBlackPicturesOfItsLastSize)
{
    xcb_window_t const window = x.createWindow(50, 60, 90, 70, 0x8080ff);
    WindowCapturer capturer(int(window), &core);
    capturer.setCursorCaptured(false);
    capturer.setCapturingEnabled(true);
    ASSERT_TRUE(waitForFrame(capturer, [](DesktopFrame const&) { return true; }).sample);

    ASSERT_TRUE(desktop_test::xdotool({"windowunmap", "--sync", QString::number(window)}));
    // The window's own colour is 0x8080ff, so a black corner pixel can only come from a picture
    // taken after the unmap.
    DesktopFrame frame =
        waitForFrame(capturer, [](DesktopFrame const& f) { return imageOf(f).pixel(0, 0) == qRgb(0, 0, 0); });
    // Position and size stay those of the window when it was last seen on screen, so a consumer's
    // layout does not jump while the window is hidden.
    EXPECT_EQ(frame.rect, QRect(50, 60, 90, 70));
    QImage const image = imageOf(frame);
    ASSERT_EQ(image.size(), QSize(90, 70));
    QString failure;
    EXPECT_TRUE(allPixels(image, image.rect(), qRgb(0, 0, 0), &failure)) << failure.toStdString();
    // Hidden is not the same as gone: the capturer stays valid and can pick the window up again,
    // whereas a destroyed window ends it.
    EXPECT_TRUE(capturer.isValid());

    // Shown again: its own picture comes back.
    ASSERT_TRUE(desktop_test::xdotool({"windowmap", "--sync", QString::number(window)}));
    frame =
        waitForFrame(capturer, [](DesktopFrame const& f) { return imageOf(f).pixel(0, 0) == qRgb(0x80, 0x80, 0xff); });
    EXPECT_TRUE(frame.sample);
}

TEST_F(WindowCapturerTest, WindowOffScreenFromTheStartGivesNothingUntilShown)
{
    xcb_window_t const window = x.createWindow(40, 40, 64, 48, 0x406080, /*map=*/false);
    WindowCapturer capturer(int(window), &core);
    capturer.setCursorCaptured(false);
    // At 60 a second an interval is about 17 ms, so the 300 ms sleep below spans some 18 of them.
    capturer.setFPSHint(60);
    capturer.setCapturingEnabled(true);
    // Several intervals pass without a picture, and without the capturer giving up.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A window hidden after its first picture yields black pictures; one that has not been shown
    // yet yields no sample at all.
    EXPECT_FALSE(capturer.currentFrame().sample);
    EXPECT_TRUE(capturer.isValid());

    ASSERT_TRUE(desktop_test::xdotool({"windowmap", "--sync", QString::number(window)}));
    DesktopFrame const frame = waitForFrame(capturer, [](DesktopFrame const&) { return true; });
    EXPECT_EQ(frame.rect, QRect(40, 40, 64, 48));
    EXPECT_EQ(imageOf(frame).pixel(10, 10), qRgb(0x40, 0x60, 0x80));
}

TEST_F(WindowCapturerTest, DisappearingWindowStopsTheCapturerAndKeepsTheLastPicture)
{
    xcb_window_t const window = x.createWindow(10, 20, 30, 40, 0x112233);
    WindowCapturer capturer(int(window), &core);
    capturer.setCapturingEnabled(true);
    ASSERT_TRUE(waitForFrame(capturer, [](DesktopFrame const&) { return true; }).sample);
    x.destroy(window);
    // The capturer learns of the destroyed window from a later attempt to take a picture, not from
    // the call to destroy(), so its validity is polled.
    EXPECT_TRUE(waitFor([&] { return !capturer.isValid(); }));
    DesktopFrame const frame = capturer.currentFrame();
    // Losing the window must not clear the current frame: the last picture and its rect stay
    // readable on an invalid capturer.
    EXPECT_TRUE(frame.sample);
    EXPECT_EQ(frame.rect, QRect(10, 20, 30, 40));
    // A stopped capturer is never restarted.
    capturer.setCapturingEnabled(false);
    capturer.setCapturingEnabled(true);
    // Gives a wrongly restarted capturer time to become valid again before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(capturer.isValid());
}

TEST_F(WindowCapturerTest, WindowThatNeverExistedMakesTheCapturerInvalid)
{
    // Creating and destroying a window yields an id that the server has issued and released, where
    // a made-up number might belong to another client's window.
    xcb_window_t const gone = x.createWindow(10, 10, 5, 5, 0xffffff);
    x.destroy(gone);
    WindowCapturer capturer(int(gone), &core);
    // Only the first picture attempt finds out.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(capturer.isValid());
    capturer.setCapturingEnabled(true);
    EXPECT_TRUE(waitFor([&] { return !capturer.isValid(); }));
    EXPECT_FALSE(capturer.currentFrame().sample);
    // No picture was ever taken, so unlike after a window that disappeared during capture there is
    // no last rect to report either.
    EXPECT_TRUE(capturer.currentFrame().rect.isNull());
}

TEST_F(WindowCapturerTest, StopEndsCapturingWithoutWaiting)
{
    xcb_window_t const window = x.createWindow(10, 20, 30, 40, 0x112233);
    WindowCapturer capturer(int(window), &core);
    capturer.setCapturingEnabled(true);
    ASSERT_TRUE(waitForFrame(capturer, [](DesktopFrame const&) { return true; }).sample);
    capturer.stop();
    // Checked without polling: stop() itself makes the capturer invalid before it returns, and the
    // last picture survives it.
    EXPECT_FALSE(capturer.isValid());
    EXPECT_TRUE(capturer.currentFrame().sample);
}

TEST_F(WindowCapturerTest, CursorIsDrawnIntoThePictureWhenCaptured)
{
    // A 16 x 16 cursor, its top eight rows yellow, its hot spot at its top-left corner.
    x.setRootCursor(0xffff, 0xffff, 0, 0, 0, 0xffff, 0, 0);
    xcb_window_t const window = x.createWindow(300, 200, 100, 80, 0x204020);
    // The window starts at (300, 200), so the pointer, and with it the cursor's hot spot, lies at
    // image pixel (20, 30).
    x.warpPointer(320, 230);
    WindowCapturer capturer(int(window), &core);
    // Cursor capturing is not switched on here; the wait below succeeds only if a new capturer
    // draws the cursor by default.
    capturer.setCapturingEnabled(true);
    QRgb const yellow = qRgb(0xff, 0xff, 0);
    DesktopFrame frame =
        waitForFrame(capturer, [&](DesktopFrame const& f) { return imageOf(f).pixel(21, 31) == yellow; });
    ASSERT_TRUE(frame.sample) << "no picture with the cursor in it";
    QImage image = imageOf(frame);
    // Column 8, row 4 of the cursor is in its yellow upper half. Row 12, checked next, is in the
    // blue lower half, and pixel (5, 5) lies outside the cursor and keeps the window's colour.
    EXPECT_EQ(image.pixel(20 + 8, 30 + 4), yellow);
    EXPECT_EQ(image.pixel(20 + 8, 30 + 12), qRgb(0, 0, 0xff));
    EXPECT_EQ(image.pixel(5, 5), qRgb(0x20, 0x40, 0x20));

    capturer.setCursorCaptured(false);
    frame = waitForFrame(capturer, [&](DesktopFrame const& f) { return imageOf(f).pixel(21, 31) != yellow; });
    EXPECT_EQ(imageOf(frame).pixel(28, 34), qRgb(0x20, 0x40, 0x20));
}

// Counts the pictures taken over the time, by the distinct samples seen.
int countPictures(WindowCapturer const& capturer, std::chrono::milliseconds duration)
{
    // Starting from the current sample leaves it out of the count. Holding it also keeps its
    // address from being reused, so comparing pointers is enough to detect a new picture.
    std::shared_ptr<core::media::IVideoSample> last = capturer.currentFrame().sample;
    int count = 0;
    auto const end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        std::shared_ptr<core::media::IVideoSample> const now = capturer.currentFrame().sample;
        if (now && now != last) {
            ++count;
            last = now;
        }
        // A picture that is replaced between two polls is missed, so the result is a lower bound;
        // at the rates tested with it, pictures are much further apart than 2 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return count;
}

TEST_F(WindowCapturerTest, RateFollowsTheHintAndPreviewModeTakesFiveASecond)
{
    xcb_window_t const window = x.createWindow(10, 20, 40, 30, 0x445566);
    WindowCapturer capturer(int(window), &core);
    capturer.setCursorCaptured(false);
    capturer.setFPSHint(4);
    // Neither of these changes the rate.
    capturer.setFPSHint(0);
    capturer.setFPSHint(-5);
    capturer.setCapturingEnabled(true);
    ASSERT_TRUE(waitForFrame(capturer, [](DesktopFrame const&) { return true; }).sample);
    // Four a second: about six in 1.5 s; a rate of 30 would give far more, a late machine fewer.
    int const slow = countPictures(capturer, std::chrono::milliseconds(1500));
    EXPECT_LE(slow, 8);
    EXPECT_GE(slow, 1);

    // Preview mode has to win over this hint of 60: five a second makes 7 or 8 pictures in 1.5 s,
    // and the limit of 10 leaves some room, where 60 a second would make about 90.
    capturer.setFPSHint(60);
    capturer.setPreviewMode(true);
    int const preview = countPictures(capturer, std::chrono::milliseconds(1500));
    EXPECT_LE(preview, 10);
    EXPECT_GE(preview, 1);

    // The hint of 60 is not given again, so it must have outlasted preview mode. More than 10
    // pictures is far below the possible 90, to allow for a loaded machine.
    capturer.setPreviewMode(false);
    int const fast = countPictures(capturer, std::chrono::milliseconds(1500));
    EXPECT_GT(fast, preview);
    EXPECT_GT(fast, 10);

    // Disabled: no more pictures.
    capturer.setCapturingEnabled(false);
    // A picture already under way when capturing was disabled may still arrive; it should land
    // before the counting begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(countPictures(capturer, std::chrono::milliseconds(300)), 0);
}

// Waits for the given number of pictures after the current one, each a distinct sample; the last one seen.
DesktopFrame waitForPictures(WindowCapturer const& capturer, int pictures)
{
    // Pictures are counted only when a poll sees them, so at least as many were taken as were
    // counted. If waitFor() gives up early, the last one seen is returned without a sign that
    // there were fewer.
    DesktopFrame last = capturer.currentFrame();
    int seen = 0;
    waitFor([&] {
        DesktopFrame const now = capturer.currentFrame();
        if (now.sample && now.sample != last.sample) {
            ++seen;
            last = now;
        }
        return seen >= pictures;
    });
    return last;
}

// Repaints the window in another colour, as its owner would.
void repaint(test_x11::Display& x, xcb_window_t window, std::uint32_t color)
{
    xcb_change_window_attributes(x.connection(), window, XCB_CW_BACK_PIXEL, &color);
    // Changing the background alone redraws nothing. Clearing paints it, and a width and height of
    // 0 extend the area to the window's right and bottom edges.
    xcb_clear_area(x.connection(), 0, window, 0, 0, 0, 0);
    // xcb buffers requests, so without this they could sit unsent while the test waits to see
    // their effect.
    x.sync();
}

void resize(test_x11::Display& x, xcb_window_t window, int width, int height)
{
    // X reads the values in the order of the mask's bits, so the width has to come before the
    // height.
    std::uint32_t const values[] = {std::uint32_t(width), std::uint32_t(height)};
    xcb_configure_window(x.connection(), window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    x.sync();
}

using WindowCapturerSteadyState = WindowCapturerTest;

// A running capture of an unchanging window writes its pictures into memory it has written before, so it faults
// in no pages per picture; one that maps or allocates fresh memory per picture faults in every page of it.
TEST_F(WindowCapturerSteadyState, PicturesReuseTheirMemory)
{
    constexpr int kWidth = 1280;
    constexpr int kHeight = 720;
    xcb_window_t const window = x.createWindow(0, 0, kWidth, kHeight, 0x3060c0);
    WindowCapturer capturer(int(window), &core);
    capturer.setCursorCaptured(false);
    // Far above any real display rate, so that the pictures follow each other quickly and a
    // hundred of them take little time.
    capturer.setFPSHint(1000);
    capturer.setCapturingEnabled(true);
    ASSERT_TRUE(waitFor([&] { return imageOf(capturer.currentFrame()).size() == QSize(kWidth, kHeight); }));
    // The first pictures touch their buffers for the first time and fault in every page; letting
    // ten pass keeps that out of the measurement.
    waitForPictures(capturer, 10);

    constexpr int kPictures = 100;
    long const before = test_support::minorPageFaults();
    auto const start = std::chrono::steady_clock::now();
    DesktopFrame const last = waitForPictures(capturer, kPictures);
    auto const elapsed = std::chrono::steady_clock::now() - start;
    long const faults = test_support::minorPageFaults() - before;
    QImage const image = imageOf(last);
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    // The bottom-right pixel is the last one of the picture, so a copy that stopped short would be
    // noticed here.
    EXPECT_EQ(image.pixel(kWidth - 1, kHeight - 1), qRgb(0x30, 0x60, 0xc0));

    double const perPicture = double(faults) / kPictures;
    // With pages of 4096 bytes this is 1280 * 720 * 4 / 4096 = 900 pages, and the limit below, a
    // twentieth of it, allows 45 faults a picture.
    double const pagesOfAPicture = double(kWidth) * kHeight * 4 / double(sysconf(_SC_PAGESIZE));
    std::printf("%.1f minor page faults a picture over %d pictures (a picture is %.0f pages), %.2f ms a picture\n",
                perPicture, kPictures, pagesOfAPicture,
                std::chrono::duration<double, std::milli>(elapsed).count() / kPictures);
#ifndef VZ_TSAN
    // The race checker's shadow of the memory the copies touch faults in pages of its own.
    EXPECT_LT(perPicture, pagesOfAPicture / 20);
#endif
}

// A picture somebody still holds is never written again, also not once its capturer is gone.
TEST_F(WindowCapturerSteadyState, HeldPicturesKeepTheirPixels)
{
    xcb_window_t const window = x.createWindow(20, 30, 320, 240, 0x804020);
    // Kept on the heap so that the test can destroy the capturer while it still holds one of its
    // pictures.
    auto capturer = std::make_unique<WindowCapturer>(int(window), &core);
    capturer->setCursorCaptured(false);
    capturer->setFPSHint(1000);
    capturer->setCapturingEnabled(true);
    // The frame is a temporary; after this statement the QImage alone is the test's hold on the
    // pixels, and it has to be enough to keep their buffer from being reused.
    QImage const held = imageOf(waitForFrame(*capturer, [](DesktopFrame const& f) {
        return imageOf(f).size() == QSize(320, 240) && imageOf(f).pixel(0, 0) == qRgb(0x80, 0x40, 0x20);
    }));
    ASSERT_FALSE(held.isNull());
    // This QByteArray constructor copies the bytes. A view of them would change along with the
    // picture, and the comparison could never fail.
    QByteArray const copy(reinterpret_cast<char const*>(held.constBits()), int(held.sizeInBytes()));

    // New pictures in other colours, more of them than a capturer keeps buffers.
    std::uint32_t const colors[] = {0x10f010, 0x2020e0, 0xe0e0e0};
    for (std::uint32_t const color : colors) {
        repaint(x, window, color);
        // Splits 0xRRGGBB into channels: 0x10f010 gives red 0x10, green 0xf0 and blue 0x10.
        QRgb const wanted = qRgb(int(color >> 16), int((color >> 8) & 0xff), int(color & 0xff));
        QImage const image =
            imageOf(waitForFrame(*capturer, [&](DesktopFrame const& f) { return imageOf(f).pixel(0, 0) == wanted; }));
        ASSERT_EQ(image.pixel(319, 239), wanted);
        // Further pictures in each colour make the capturer go round its buffers, so a held one
        // wrongly counted as free would be overwritten.
        waitForPictures(*capturer, 5);
    }
    auto unchanged = [&] {
        return QByteArray(reinterpret_cast<char const*>(held.constBits()), int(held.sizeInBytes())) == copy;
    };
    EXPECT_TRUE(unchanged()) << "a held picture was written over";
    capturer.reset();
    EXPECT_TRUE(unchanged()) << "a held picture was written over as its capturer went";
}

// After a change of size every picture has the new size and every pixel shows the window as it is now: none of
// the memory of pictures of the old size shows through.
TEST_F(WindowCapturerSteadyState, SizeChangeGivesPicturesOfTheNewSize)
{
    // The sizes shrink, grow beyond everything before and return to the first, so memory left from
    // an earlier size is too large at one step and too small at another. Each step has its own
    // colour, which makes leftover pixels visible.
    struct Step
    {
        char const* name;
        int width;
        int height;
        std::uint32_t color;
    } const steps[] = {
        {"first", 400, 300, 0x204060},
        {"smaller", 200, 100, 0x60c020},
        {"larger than both", 640, 480, 0xa02080},
        {"back to the first", 400, 300, 0x40a0a0},
    };
    xcb_window_t const window = x.createWindow(0, 0, 400, 300, 0x204060);
    WindowCapturer capturer(int(window), &core);
    capturer.setCursorCaptured(false);
    capturer.setFPSHint(1000);
    capturer.setCapturingEnabled(true);
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        // Resizing comes first so that the clearing in repaint() covers the window at its new
        // size.
        resize(x, window, step.width, step.height);
        repaint(x, window, step.color);
        QRgb const wanted = qRgb(int(step.color >> 16), int((step.color >> 8) & 0xff), int(step.color & 0xff));
        QSize const size(step.width, step.height);
        // Size and colour are both needed: a picture taken between the two requests has the new
        // size but still the old colour.
        DesktopFrame const frame = waitForFrame(capturer, [&](DesktopFrame const& f) {
            return imageOf(f).size() == size && imageOf(f).pixel(0, 0) == wanted;
        });
        ASSERT_EQ(imageOf(frame).size(), size);
        // A few more pictures at the new size, so that recycled memory is in use.
        DesktopFrame const later = waitForPictures(capturer, 5);
        EXPECT_EQ(later.rect, QRect(QPoint(0, 0), size));
        QString failure;
        EXPECT_TRUE(allPixels(imageOf(later), QRect(QPoint(0, 0), size), wanted, &failure)) << failure.toStdString();
    }
}

} // namespace
