/*
 * Runs a CaptureManager against real windows on an X display and checks when clients of one target
 * share a capture, which frames a client keeps after a pause or the loss of its window, and at
 * what rate new pictures reach it. Sharing is judged by comparing sample pointers: clients that
 * return the same pointer are fed by one capture. Pictures arrive some time after startCapturing,
 * so the tests start a client and then poll with waitFor before they read. The fixture's display
 * and core outlive the manager and the clients that a test makes as locals.
 */
#include "libcore/media/desktop/capture_manager.h"
#include "libcore/media/desktop/i_capture_client.h"
#include "libcore/media/desktop/x11/display_helpers.h"
#include "libcore/media/image_sample.h"

#include "tests/libcore/media/desktop/desktop_test_core.h"
#include "tests/libcore/media/desktop/desktop_test_helpers.h"
#include "tests/support/test_main.h"
#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::media::desktop::CaptureManager;
using core::media::desktop::DesktopFrame;
using core::media::desktop::ICaptureClient;
using core::media::desktop::IDynamicAreaClient;
using desktop_test::waitFor;

std::shared_ptr<core::media::IVideoSample> firstSample(ICaptureClient const& client)
{
    // The frames are held in one local so that the emptiness check and the read see the same list,
    // even when a new picture arrives in between. A null result means that the client has no
    // frame.
    QVector<DesktopFrame> const frames = client.currentFrames();
    return frames.isEmpty() ? nullptr : frames.first().sample;
}

bool hasFrames(ICaptureClient const& client)
{
    return bool(firstSample(client));
}

// Two clients share one capture when, both capturing, they see the very same sample.
bool shareOneCapture(ICaptureClient const& a, ICaptureClient const& b)
{
    // The two clients are read one after the other, so a picture arriving between the reads makes
    // the samples differ for a moment; polling tries again until they match. A null sample does
    // not count, or two clients without frames would pass as sharing.
    return waitFor([&] {
        auto const sample = firstSample(a);
        return sample && sample == firstSample(b);
    });
}

class CaptureManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on without a
        // display.
        if (!x.ok())
            GTEST_FAIL() << "no X server at DISPLAY";
        // The area test compares an exact pixel value, which needs colours that come back from the
        // server unchanged.
        ASSERT_TRUE(x.hasPlainTrueColor());
    }

    test_x11::Display x;
    desktop_test::DesktopCore core;
};

TEST_F(CaptureManagerTest, WindowClientsOfOneWindowShareOneCapture)
{
    xcb_window_t const window = x.createWindow(100, 100, 120, 90, 0xa03050);
    CaptureManager manager(&core);
    std::shared_ptr<ICaptureClient> first = manager.createAppWindowClient(int(window));
    std::shared_ptr<ICaptureClient> second = manager.createAppWindowClient(int(window));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->area().isNull());
    // Before the first frame a window client is 0 x 0.
    EXPECT_EQ(first->frameSize(), QSize(0, 0));
    // A client starts out valid before anything was captured; a missing window shows only once
    // capturing runs.
    EXPECT_TRUE(first->isValid());

    first->startCapturing();
    second->startCapturing();
    EXPECT_TRUE(shareOneCapture(*first, *second));
    // The first frame brings the real geometry: the size is the window's 120 x 90, and the frame's
    // rectangle also carries its position at 100, 100.
    EXPECT_EQ(first->frameSize(), QSize(120, 90));
    EXPECT_EQ(first->currentFrames().first().rect, QRect(100, 100, 120, 90));

    // Another window gets its own capture.
    xcb_window_t const other = x.createWindow(300, 100, 50, 40, 0x102030);
    std::shared_ptr<ICaptureClient> third = manager.createAppWindowClient(int(other));
    third->startCapturing();
    // The wait must succeed before the comparison below, since a null sample would also differ
    // from the first client's and prove nothing.
    ASSERT_TRUE(waitFor([&] { return hasFrames(*third); }));
    EXPECT_NE(firstSample(*third), firstSample(*first));
    EXPECT_EQ(third->frameSize(), QSize(50, 40));
}

TEST_F(CaptureManagerTest, VanishingWindowMakesItsClientsInvalidAndKeepsTheirFrames)
{
    xcb_window_t const window = x.createWindow(10, 10, 40, 30, 0x336699);
    CaptureManager manager(&core);
    std::shared_ptr<ICaptureClient> client = manager.createAppWindowClient(int(window));
    client->startCapturing();
    // A frame has to be there before the window goes, or there would be none to keep.
    ASSERT_TRUE(waitFor([&] { return hasFrames(*client); }));
    x.destroy(window);
    // The loss is noticed some time after the window is destroyed, hence the polling.
    EXPECT_TRUE(waitFor([&] { return !client->isValid(); }));
    EXPECT_TRUE(hasFrames(*client));

    // A window that never existed still gets a client, which turns invalid once it captures.
    std::shared_ptr<ICaptureClient> ghost = manager.createAppWindowClient(int(window));
    // The id is that of the window destroyed above. Creation succeeds all the same, so a caller
    // learns of a bad id from isValid and not from a null pointer.
    ASSERT_TRUE(ghost);
    ghost->startCapturing();
    EXPECT_TRUE(waitFor([&] { return !ghost->isValid(); }));
}

TEST_F(CaptureManagerTest, PausedClientKeepsItsFramesAndADestroyedHubIsBuiltAfresh)
{
    xcb_window_t const window = x.createWindow(10, 10, 40, 30, 0x336699);
    CaptureManager manager(&core);
    auto capturing = manager.createAppWindowClient(int(window));
    auto idle = manager.createAppWindowClient(int(window));
    capturing->startCapturing();
    // Starting twice changes nothing: one pause ends its capture.
    capturing->startCapturing();
    ASSERT_TRUE(waitFor([&] { return hasFrames(*capturing); }));
    capturing->pauseCapturing();
    // Holding the sample keeps its address from being reused, so a different pointer later does
    // mean a new picture.
    auto const kept = firstSample(*capturing);
    ASSERT_TRUE(kept);
    // The window's capture stopped: the kept frame stays the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // At the core's default of 25 frames a second a picture is due every 40 ms, so a capture still
    // running would have replaced this one during the 150 ms.
    EXPECT_EQ(firstSample(*capturing), kept);
    EXPECT_FALSE(hasFrames(*idle)) << "a client that never started has no frames of its own";
    // Pausing a client that is not capturing gives it the hub's current frames.
    idle->pauseCapturing();
    EXPECT_EQ(firstSample(*idle), kept);
    // Starting again empties the kept frames and goes live.
    capturing->startCapturing();
    // A null sample is expected for a while after the restart, so the condition asks for a sample
    // that is both present and new.
    EXPECT_TRUE(waitFor([&] {
        auto s = firstSample(*capturing);
        return s && s != kept;
    }));

    // The last clients go and the same window is asked for at once, before the registry is pruned.
    capturing.reset();
    // With both clients gone nothing here holds the old hub. The next client must start without
    // frames, which shows that it did not inherit the old ones.
    idle.reset();
    auto again = manager.createAppWindowClient(int(window));
    EXPECT_FALSE(hasFrames(*again));
    again->startCapturing();
    EXPECT_TRUE(waitFor([&] { return hasFrames(*again); }));
    QCoreApplication::processEvents();
}

// Counts the distinct pictures a client sees over the time.
int countPictures(ICaptureClient const& client, std::chrono::milliseconds duration)
{
    // The picture present at the start is not counted, only those that replace it. Because last
    // holds a reference, a new sample cannot turn up at the old address and be missed.
    auto last = firstSample(client);
    int count = 0;
    auto const end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        auto const now = firstSample(client);
        if (now && now != last) {
            ++count;
            last = now;
        }
        // The poll is much shorter than the 25 ms between pictures at 40 a second, so few are
        // skipped.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return count;
}

TEST_F(CaptureManagerTest, WindowHubRunsAtThePreviewRateOnlyWhenEveryCapturingClientIsPreviewOnly)
{
    core.setFps(40);
    xcb_window_t const window = x.createWindow(10, 10, 40, 30, 0x336699);
    CaptureManager manager(&core);
    auto preview = manager.createAppWindowClient(int(window));
    auto live = manager.createAppWindowClient(int(window));
    preview->setPreviewMode(true);
    EXPECT_TRUE(preview->isPreviewMode());
    EXPECT_FALSE(live->isPreviewMode());
    preview->startCapturing();
    // One capturing client without the preview mark is enough to keep the shared hub at the full
    // rate, which the preview client then sees too.
    live->startCapturing();
    ASSERT_TRUE(waitFor([&] { return hasFrames(*preview); }));
    // In 1500 ms, 40 a second give about 60 pictures and 5 a second give 7 or 8, so the limits of
    // 15 and 10 lie between the two rates.
    int const normal = countPictures(*preview, std::chrono::milliseconds(1500));
    live->pauseCapturing();
    int const slow = countPictures(*preview, std::chrono::milliseconds(1500));
    // 40 against 5 a second; the bounds leave room for a loaded machine.
    EXPECT_GT(normal, 15);
    EXPECT_LE(slow, 10);
    EXPECT_LT(slow, normal);
    // The mark cleared: normal rate again.
    preview->setPreviewMode(false);
    // The mark is cleared while the client captures, so the rate has to change without a restart.
    EXPECT_GT(countPictures(*preview, std::chrono::milliseconds(1500)), 15);
}

TEST_F(CaptureManagerTest, AreaClientsOfTheSameRectangleShareOneCapture)
{
    // The window covers x 100 to 399 and y 100 to 299. The area below, x 150 to 349 and y 120 to
    // 219, lies wholly inside it, so its middle pixel has the window's colour.
    x.createWindow(100, 100, 300, 200, 0x20a040);
    CaptureManager manager(&core);
    QRect const area(150, 120, 200, 100);
    auto first = manager.createStaticAreaClient(area);
    auto second = manager.createStaticAreaClient(area);
    // Moves only the right edge, which makes the area 201 x 100.
    auto wider = manager.createStaticAreaClient(area.adjusted(0, 0, 1, 0));
    // An area client knows its size before its first frame.
    EXPECT_EQ(first->frameSize(), QSize(200, 100));
    EXPECT_EQ(first->area(), area);
    EXPECT_TRUE(first->isValid());
    first->startCapturing();
    second->startCapturing();
    wider->startCapturing();
    EXPECT_TRUE(shareOneCapture(*first, *second));
    ASSERT_TRUE(waitFor([&] { return hasFrames(*wider); }));
    EXPECT_NE(firstSample(*wider), firstSample(*first)) << "rectangles that differ in one edge get separate hubs";

    // The area's picture is the window's colour.
    QVector<DesktopFrame> const frames = first->currentFrames();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames.first().rect, area);
    // The cast gives null for another kind of sample. The raw pointer stays good because frames
    // holds the sample to the end of the test.
    auto const* image = dynamic_cast<core::media::ImageSample const*>(frames.first().sample.get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image().pixel(image->image().width() / 2, image->image().height() / 2), qRgb(0x20, 0xa0, 0x40));

    // When the last capturing client pauses, the capture stops; it keeps its frames.
    first->pauseCapturing();
    second->pauseCapturing();
    auto const kept = firstSample(*second);
    EXPECT_TRUE(kept);
    // The paused clients still hold the hub of this rectangle, yet their frames do not show in a
    // client that never started; its size comes from the rectangle alone.
    auto never = manager.createStaticAreaClient(area);
    EXPECT_FALSE(hasFrames(*never));
    EXPECT_EQ(never->frameSize(), QSize(200, 100));
}

TEST_F(CaptureManagerTest, DynamicAreaSharesTheWholeDesktopOnlyWithMetal)
{
    struct Case
    {
        core::video::RenderType type;
        bool shared;
    };
    for (Case const c : {Case{core::video::RenderType::Metal, true}, Case{core::video::RenderType::Software, false}}) {
        SCOPED_TRACE(int(c.type));
        // Each case needs its own core, because the render type is fixed when the core is built.
        desktop_test::DesktopCore typed(c.type);
        CaptureManager manager(&typed);
        auto desktop = manager.createStaticAreaClient(QRect());
        std::shared_ptr<IDynamicAreaClient> dynamic = manager.createDynamicAreaClient();
        EXPECT_TRUE(dynamic->area().isNull());
        // A dynamic client starts with a null area. Once set, the area gives the frame size at
        // once, before any capture.
        dynamic->setArea(QRect(10, 20, 30, 40));
        EXPECT_EQ(dynamic->area(), QRect(10, 20, 30, 40));
        EXPECT_EQ(dynamic->frameSize(), QSize(30, 40));
        desktop->startCapturing();
        dynamic->startCapturing();
        ASSERT_TRUE(waitFor([&] { return hasFrames(*desktop) && hasFrames(*dynamic); }));
        // Both clients have frames by now, so in the Software case the samples differ as two real
        // pictures. With Metal the 30 x 40 client returns the very sample of the desktop client.
        if (c.shared)
            EXPECT_TRUE(shareOneCapture(*desktop, *dynamic));
        else
            EXPECT_NE(firstSample(*desktop), firstSample(*dynamic));
    }
}

TEST_F(CaptureManagerTest, MonitorClientsByName)
{
    CaptureManager manager(&core);
    // An unknown monitor name gives a null pointer, unlike an unknown window id, which still gives
    // a client.
    EXPECT_EQ(manager.createMonitorClient(QStringLiteral("No such display")), nullptr);
    QVector<unsigned int> const displays = core::media::desktop::x11::enumerateDisplays();
    ASSERT_FALSE(displays.isEmpty());
    // The name is taken from a display that exists, so the test does not depend on how the machine
    // names its monitors.
    QString const name = core::media::desktop::x11::getUniqueDisplayName(displays.first());
    auto first = manager.createMonitorClient(name);
    auto second = manager.createMonitorClient(name);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->area().isNull());
    EXPECT_EQ(first->frameSize(), QSize(0, 0)) << "a display client before its first frame";
    first->startCapturing();
    second->startCapturing();
    EXPECT_TRUE(shareOneCapture(*first, *second));
    EXPECT_EQ(first->frameSize(), core::media::desktop::x11::getDisplayGeometry(displays.first()).size());
}

TEST_F(CaptureManagerTest, ManagerMayGoBeforeItsClients)
{
    xcb_window_t const window = x.createWindow(10, 10, 40, 30, 0x336699);
    std::shared_ptr<ICaptureClient> client;
    {
        CaptureManager manager(&core);
        client = manager.createAppWindowClient(int(window));
    }
    // The manager is gone before capturing even starts, so the client must be able to start its
    // capture without it.
    client->startCapturing();
    EXPECT_TRUE(waitFor([&] { return hasFrames(*client); }));
    QCoreApplication::processEvents();
}

} // namespace
