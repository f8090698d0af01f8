#include "libcore/media/desktop/window_info.h"
#include "libcore/media/desktop/x11/window_capturer.h"
#include "libcore/media/image_sample.h"

#include "tests/libcore/media/desktop/desktop_test_helpers.h"
#include "tests/support/neutral_core.h"
#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <chrono>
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

QImage imageOf(DesktopFrame const& frame)
{
    auto const* image = dynamic_cast<ImageSample const*>(frame.sample.get());
    return image ? image->image() : QImage();
}

class WindowCapturerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!x.ok())
            GTEST_FAIL() << "no X server at DISPLAY";
        ASSERT_TRUE(x.hasPlainTrueColor());
    }

    // Waits for a picture that passes the check and returns it.
    DesktopFrame waitForFrame(WindowCapturer const& capturer, std::function<bool(DesktopFrame const&)> const& check)
    {
        DesktopFrame frame;
        waitFor([&] {
            frame = capturer.currentFrame();
            return frame.sample && check(frame);
        });
        return frame;
    }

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
    EXPECT_EQ(info.bounds, desktop_test::xwininfoBounds(window));
    EXPECT_EQ(info.bounds, QRect(130, 70, 320, 200));
    // Asked without the option, the visible part stays null.
    EXPECT_TRUE(info.visibleBounds.isNull());

    // A window hanging off the left edge of the only display.
    xcb_window_t const partly = x.createWindow(-100, 50, 800, 600, 0x102030);
    info = getWindowInfo(int(partly), IncludeVisibleBounds);
    EXPECT_EQ(info.bounds, QRect(-100, 50, 800, 600));
    EXPECT_EQ(info.bounds, desktop_test::xwininfoBounds(partly));
    EXPECT_EQ(info.visibleBounds, QRect(0, 50, 700, 600));

    // Moved by another client: the next question sees the new place.
    ASSERT_TRUE(desktop_test::xdotool({"windowmove", QString::number(window), "400", "300"}));
    x.sync();
    EXPECT_TRUE(
        waitFor([&] { return getWindowInfo(int(window), WindowInfoOptions()).bounds.topLeft() == QPoint(400, 300); }));
    EXPECT_EQ(getWindowInfo(int(window), WindowInfoOptions()).bounds, desktop_test::xwininfoBounds(window));

    // Unmapped: it exists, but it is not on screen.
    ASSERT_TRUE(desktop_test::xdotool({"windowunmap", "--sync", QString::number(window)}));
    info = getWindowInfo(int(window), IncludeVisibleBounds);
    EXPECT_TRUE(info.exists);
    EXPECT_FALSE(info.onScreen);

    x.destroy(window);
    info = getWindowInfo(int(window), IncludeVisibleBounds);
    EXPECT_FALSE(info.exists);
    EXPECT_FALSE(info.onScreen);
    EXPECT_TRUE(info.bounds.isNull());
    EXPECT_TRUE(info.visibleBounds.isNull());
    EXPECT_FALSE(getWindowInfo(0, WindowInfoOptions()).exists);
    EXPECT_FALSE(getWindowInfo(-5, WindowInfoOptions()).exists);
}

TEST_F(WindowCapturerTest, CapturesTheWindowAndFollowsItWhenMoved)
{
    xcb_window_t const window = x.createWindow(200, 150, 160, 100, 0xc03020);
    WindowCapturer capturer(int(window), &core);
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
    EXPECT_EQ(frame.rect, QRect(200, 150, 160, 100));
    QImage image = imageOf(frame);
    ASSERT_EQ(image.size(), QSize(160, 100));
    QString failure;
    EXPECT_TRUE(allPixels(image, image.rect(), qRgb(0xc0, 0x30, 0x20), &failure)) << failure.toStdString();

    ASSERT_TRUE(desktop_test::xdotool({"windowmove", QString::number(window), "500", "420"}));
    frame = waitForFrame(capturer, [](DesktopFrame const& f) { return f.rect.topLeft() == QPoint(500, 420); });
    EXPECT_EQ(frame.rect, QRect(500, 420, 160, 100));
    EXPECT_EQ(frame.rect, desktop_test::xwininfoBounds(window));
    EXPECT_TRUE(allPixels(imageOf(frame), QRect(0, 0, 160, 100), qRgb(0xc0, 0x30, 0x20), &failure))
        << failure.toStdString();
}

TEST_F(WindowCapturerTest, WindowsLyingOverItDoNotShow)
{
    xcb_window_t const window = x.createWindow(100, 100, 200, 120, 0x30a050);
    WindowCapturer capturer(int(window), &core);
    capturer.setCursorCaptured(false);
    capturer.setCapturingEnabled(true);
    ASSERT_TRUE(waitForFrame(capturer, [](DesktopFrame const&) { return true; }).sample);
    // A window on top covering half of it.
    x.createWindow(200, 100, 200, 120, 0xffffff);
    // Pictures taken from now on still show only the window's own colour.
    DesktopFrame const before = capturer.currentFrame();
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
    DesktopFrame frame =
        waitForFrame(capturer, [](DesktopFrame const& f) { return imageOf(f).pixel(0, 0) == qRgb(0, 0, 0); });
    EXPECT_EQ(frame.rect, QRect(50, 60, 90, 70));
    QImage const image = imageOf(frame);
    ASSERT_EQ(image.size(), QSize(90, 70));
    QString failure;
    EXPECT_TRUE(allPixels(image, image.rect(), qRgb(0, 0, 0), &failure)) << failure.toStdString();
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
    capturer.setFPSHint(60);
    capturer.setCapturingEnabled(true);
    // Several intervals pass without a picture, and without the capturer giving up.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
    EXPECT_TRUE(waitFor([&] { return !capturer.isValid(); }));
    DesktopFrame const frame = capturer.currentFrame();
    EXPECT_TRUE(frame.sample);
    EXPECT_EQ(frame.rect, QRect(10, 20, 30, 40));
    // A stopped capturer is never restarted.
    capturer.setCapturingEnabled(false);
    capturer.setCapturingEnabled(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(capturer.isValid());
}

TEST_F(WindowCapturerTest, WindowThatNeverExistedMakesTheCapturerInvalid)
{
    xcb_window_t const gone = x.createWindow(10, 10, 5, 5, 0xffffff);
    x.destroy(gone);
    WindowCapturer capturer(int(gone), &core);
    // Only the first picture attempt finds out.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(capturer.isValid());
    capturer.setCapturingEnabled(true);
    EXPECT_TRUE(waitFor([&] { return !capturer.isValid(); }));
    EXPECT_FALSE(capturer.currentFrame().sample);
    EXPECT_TRUE(capturer.currentFrame().rect.isNull());
}

TEST_F(WindowCapturerTest, StopEndsCapturingWithoutWaiting)
{
    xcb_window_t const window = x.createWindow(10, 20, 30, 40, 0x112233);
    WindowCapturer capturer(int(window), &core);
    capturer.setCapturingEnabled(true);
    ASSERT_TRUE(waitForFrame(capturer, [](DesktopFrame const&) { return true; }).sample);
    capturer.stop();
    EXPECT_FALSE(capturer.isValid());
    EXPECT_TRUE(capturer.currentFrame().sample);
}

TEST_F(WindowCapturerTest, CursorIsDrawnIntoThePictureWhenCaptured)
{
    // A 16 x 16 cursor, its top eight rows yellow, its hot spot at its top-left corner.
    x.setRootCursor(0xffff, 0xffff, 0, 0, 0, 0xffff, 0, 0);
    xcb_window_t const window = x.createWindow(300, 200, 100, 80, 0x204020);
    x.warpPointer(320, 230);
    WindowCapturer capturer(int(window), &core);
    capturer.setCapturingEnabled(true);
    QRgb const yellow = qRgb(0xff, 0xff, 0);
    DesktopFrame frame =
        waitForFrame(capturer, [&](DesktopFrame const& f) { return imageOf(f).pixel(21, 31) == yellow; });
    ASSERT_TRUE(frame.sample) << "no picture with the cursor in it";
    QImage image = imageOf(frame);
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
    std::shared_ptr<core::media::IVideoSample> last = capturer.currentFrame().sample;
    int count = 0;
    auto const end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        std::shared_ptr<core::media::IVideoSample> const now = capturer.currentFrame().sample;
        if (now && now != last) {
            ++count;
            last = now;
        }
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

    capturer.setFPSHint(60);
    capturer.setPreviewMode(true);
    int const preview = countPictures(capturer, std::chrono::milliseconds(1500));
    EXPECT_LE(preview, 10);
    EXPECT_GE(preview, 1);

    capturer.setPreviewMode(false);
    int const fast = countPictures(capturer, std::chrono::milliseconds(1500));
    EXPECT_GT(fast, preview);
    EXPECT_GT(fast, 10);

    // Disabled: no more pictures.
    capturer.setCapturingEnabled(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(countPictures(capturer, std::chrono::milliseconds(300)), 0);
}

} // namespace
