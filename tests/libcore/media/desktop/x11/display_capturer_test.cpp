/*
 * Tests the display capturer on the right one of two monitors, each 640 x 1024, and compares its
 * frames with the server's own picture and with known colours. A test describes a stream, starts
 * it with a callback that records frames in a Received, and waits on the frame count from the test
 * thread. Frames arrive on another thread, so the records are guarded by a mutex and an atomic
 * counter. The tests also cover refused starts, replaced streams, held frames, waiting from inside
 * a callback and the spacing of frames.
 */
#include "libcore/media/desktop/x11/display_capturer.h"

#include "libcore/media/desktop/x11/display_helpers.h"
#include "tests/libcore/media/desktop/x11/desktop_x11_fixture.h"

#include <QPainter>

#include <future>
#include <mutex>

#include <atomic>

namespace {

using core::media::desktop::x11::DisplayCapturer;
using core::media::desktop::x11::IDisplayFrame;
using desktop_test::waitUntil;
using namespace std::chrono_literals;

// What a capturer's callback received.
struct Received
{
    // Guards last, held and, once a stream runs, keep. It is mutable so that latest() can lock it
    // and still be const.
    mutable std::mutex mutex;
    std::shared_ptr<IDisplayFrame> last;
    std::vector<std::shared_ptr<IDisplayFrame>> held;
    // Atomic so that tests can poll it without taking the mutex.
    std::atomic<int> count{0};
    bool keep = false;

    DisplayCapturer::FrameCallback callback()
    {
        // The callback keeps a plain pointer to this object, so the stream has to be finished
        // before the object goes out of scope; the tests call waitFinished() for that.
        return [this](std::shared_ptr<IDisplayFrame> const& frame) {
            std::unique_lock<std::mutex> locker(mutex);
            if (keep)
                held.push_back(frame);
            else
                last = frame;
            // Raised after the frame is stored, so whoever sees the new count and then calls
            // latest() finds that frame or a later one.
            ++count;
        };
    }

    std::shared_ptr<IDisplayFrame> latest() const
    {
        std::unique_lock<std::mutex> locker(mutex);
        return last;
    }

    // A frame grabbed after this call.
    std::shared_ptr<IDisplayFrame> next()
    {
        // The first frame to arrive may have been grabbed before this call and delivered after it,
        // so two are awaited: with 4 seen, the wait ends at 6. The result is null on a timeout,
        // and with keep set last is not updated at all.
        int const seen = count.load();
        if (!waitUntil([&] { return count.load() > seen + 1; }))
            return nullptr;
        return latest();
    }
};

class DisplayCapturerTest : public desktop_test::TwoMonitorTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first, as it sets up the monitors that displayAt() looks
        // through.
        TwoMonitorTest::SetUp();
        right = displayAt(QPoint(640, 0));
        // displayAt() returns 0 when no display contains the point.
        ASSERT_NE(right, 0u);
    }

    DisplayCapturer::StreamDesc rightDisplay() const
    {
        DisplayCapturer::StreamDesc desc;
        desc.displayId = right;
        // Without the cursor, the pointer's place cannot disturb the comparison of pixels; the
        // source rectangle and the size bound keep their defaults.
        desc.showCursor = false;
        return desc;
    }

    unsigned int right = 0;
};

// Windows of a real client (xclock) and of the test on the right display; the frame is the server's picture of that
// display, as import reads it.
TEST_F(DisplayCapturerTest, AFrameMatchesImportOfTheSameArea)
{
    // The right display starts at column 640, so this window at 700 appears at 60 in the frame,
    // and the clock at 800 appears at 160.
    x.createWindow(700, 100, 200, 150, 0xcc3344);
    x.createWindow(1000, 600, 120, 300, 0x22aa66);
    QProcess clock;
    clock.start("xclock", {"-geometry", "180x120+800+400", "-bg", "#ffe000", "-update", "1"});
    ASSERT_TRUE(clock.waitForStarted());
    // xclock draws its picture once it is mapped: wait until its background shows.
    ASSERT_TRUE(waitUntil([&] {
        QImage const root = desktop_test::importRoot();
        return !root.isNull() && root.pixel(800 + 5, 400 + 5) == qRgb(0xff, 0xe0, 0x00);
    }));

    DisplayCapturer capturer(core.uiContext());
    Received received;
    ASSERT_TRUE(capturer.start(rightDisplay(), received.callback()));
    // Taken through next() so that the frame was grabbed after the clock had become visible.
    std::shared_ptr<IDisplayFrame> const frame = received.next();
    ASSERT_TRUE(frame);
    // import reads the whole 1280 x 1024 root; only the right half corresponds to the frame.
    QImage const reference = desktop_test::importRoot().copy(640, 0, 640, 1024);
    capturer.waitFinished();
    clock.kill();
    clock.waitForFinished();

    QImage const image = frame->image();
    ASSERT_EQ(image.size(), QSize(640, 1024));
    EXPECT_EQ(frame->size(), QSize(640, 1024));
    // A stream of the whole display reports the null source rectangle it was started with, not the
    // display's geometry.
    EXPECT_TRUE(frame->sourceRect().isNull());
    // The core's context is the CPU one, so the frame offers its pixels as an image and has no
    // texture.
    EXPECT_EQ(frame->texture(), nullptr);
    // The clock's hands may move between the frame and import's picture: its face is left out of the comparison.
    QImage frameWithoutFace = image.convertToFormat(QImage::Format_RGB32);
    QImage referenceWithoutFace = reference.convertToFormat(QImage::Format_RGB32);
    QRect const face(160, 400, 180, 120);
    for (QImage* picture : {&frameWithoutFace, &referenceWithoutFace}) {
        QPainter painter(picture);
        painter.fillRect(face, Qt::black);
    }
    // Allows a difference of 2 in a channel. Pictures of unequal size give 256 and fail as well.
    EXPECT_LE(desktop_test::largestDifference(frameWithoutFace, referenceWithoutFace), 2);
    // These checks use the untouched image, as the clock's area has been painted black in the two
    // copies.
    EXPECT_EQ(image.pixel(60 + 10, 100 + 10), qRgb(0xcc, 0x33, 0x44));
    EXPECT_EQ(image.pixel(160 + 5, 400 + 5), qRgb(0xff, 0xe0, 0x00));
}

struct SizeCase
{
    char const* what;
    QRect sourceRect;
    QSize maxSize;
    QSize expected;
};

TEST_F(DisplayCapturerTest, TheOutputSizeFollowsTheSourceAndTheBound)
{
    // A bound shrinks the picture by one factor for both sides: 640 x 1024 within 320 x 320 is
    // scaled by 320 / 1024, which gives 200 x 320, and 600 x 300 within 300 x 300 is halved to 300
    // x 150. A larger bound does not enlarge, and a bound with one side of -1 counts as none.
    SizeCase const cases[] = {
        {"whole display", QRect(), QSize(-1, -1), QSize(640, 1024)},
        {"part", QRect(0, 0, 320, 240), QSize(-1, -1), QSize(320, 240)},
        {"bound keeps the aspect", QRect(), QSize(320, 320), QSize(200, 320)},
        {"larger bound", QRect(), QSize(4000, 4000), QSize(640, 1024)},
        {"half a bound is none", QRect(), QSize(-1, 500), QSize(640, 1024)},
        {"part and bound", QRect(40, 40, 600, 300), QSize(300, 300), QSize(300, 150)},
    };
    for (SizeCase const& c : cases) {
        DisplayCapturer capturer(core.uiContext());
        Received received;
        DisplayCapturer::StreamDesc desc = rightDisplay();
        desc.sourceRect = c.sourceRect;
        desc.maxSize = c.maxSize;
        ASSERT_TRUE(capturer.start(desc, received.callback())) << c.what;
        ASSERT_TRUE(waitUntil([&] { return received.count.load() > 0; })) << c.what;
        EXPECT_EQ(received.latest()->size(), c.expected) << c.what;
        EXPECT_EQ(received.latest()->image().size(), c.expected) << c.what;
        // The source rectangle comes back as requested, in display pixels, even where the output
        // is scaled down.
        EXPECT_EQ(received.latest()->sourceRect(), c.sourceRect) << c.what;
        capturer.waitFinished();
    }
}

TEST_F(DisplayCapturerTest, AFailedStartLeavesThePreviousStreamRunning)
{
    DisplayCapturer capturer(core.uiContext());
    Received received;
    ASSERT_TRUE(capturer.start(rightDisplay(), received.callback()));
    ASSERT_TRUE(waitUntil([&] { return received.count.load() > 0; }));

    DisplayCapturer::StreamDesc beyond = rightDisplay();
    // The display has columns 0 to 639. This rectangle reaches column 640, a single pixel too far,
    // and is refused, not clipped.
    beyond.sourceRect = QRect(1, 0, 640, 1024);
    Received unused;
    EXPECT_FALSE(capturer.start(beyond, unused.callback()));
    DisplayCapturer::StreamDesc nowhere = rightDisplay();
    nowhere.displayId = 0x7ffffff0u;
    EXPECT_FALSE(capturer.start(nowhere, unused.callback()));
    // A start without a callback is refused as well, although the description itself is a good
    // one.
    EXPECT_FALSE(capturer.start(rightDisplay(), {}));
    int const before = received.count.load();
    // Three more frames show that the first stream still runs; a single one might have been under
    // way before the refused starts.
    EXPECT_TRUE(waitUntil([&] { return received.count.load() > before + 2; }));
    capturer.waitFinished();
    EXPECT_EQ(unused.count.load(), 0);
}

TEST_F(DisplayCapturerTest, TheCursorIsDrawnWhenAsked)
{
    x.setRootCursor(0xffff, 0, 0, 0, 0, 0xffff, 0, 0);
    // The pointer is at column 300, row 500 of the right display's frame.
    x.warpPointer(640 + 300, 500);
    for (bool shown : {true, false}) {
        DisplayCapturer capturer(core.uiContext());
        Received received;
        DisplayCapturer::StreamDesc desc = rightDisplay();
        desc.showCursor = shown;
        ASSERT_TRUE(capturer.start(desc, received.callback()));
        std::shared_ptr<IDisplayFrame> const frame = received.next();
        ASSERT_TRUE(frame);
        QImage const image = frame->image();
        // Red above, blue below, from the hot spot at the pointer.
        EXPECT_EQ(image.pixel(302, 502), shown ? qRgb(255, 0, 0) : qRgb(0x10, 0x10, 0x10));
        // Row 511 is 11 rows below the hot spot, in the cursor's lower half, while row 502 is in
        // the upper one. Without the cursor both show the fixture's 0x101010 backdrop.
        EXPECT_EQ(image.pixel(302, 511), shown ? qRgb(0, 0, 255) : qRgb(0x10, 0x10, 0x10));
        capturer.waitFinished();
    }
}

// The consumer keeps every frame: after as many as a stream keeps in flight nothing more comes, and nothing
// waits either, so letting go brings frames back at once.
TEST_F(DisplayCapturerTest, ASlowConsumerMakesFramesDropNotQueue)
{
    EXPECT_EQ(DisplayCapturer::maxFrames(), 5);
    DisplayCapturer capturer(core.uiContext());
    Received received;
    // Set before the stream starts, so the very first frame is already held.
    received.keep = true;
    DisplayCapturer::StreamDesc desc = rightDisplay();
    desc.minFrameTimeMs = 5;
    ASSERT_TRUE(capturer.start(desc, received.callback()));
    ASSERT_TRUE(waitUntil([&] { return received.count.load() >= DisplayCapturer::maxFrames(); }));
    // An image made from a frame holds its buffer just as well.
    QImage image;
    {
        std::unique_lock<std::mutex> locker(received.mutex);
        image = received.held.front()->image();
        received.held.erase(received.held.begin());
    }
    // At a minimum of 5 ms a frame this is time for up to 60 more, so an unchanged count means
    // that the image alone still occupies the fifth buffer.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(received.count.load(), DisplayCapturer::maxFrames());
    image = QImage();
    // Exactly one buffer came free, and the frame that fills it is held in turn, so the count
    // stops at 6.
    ASSERT_TRUE(waitUntil([&] { return received.count.load() == DisplayCapturer::maxFrames() + 1; }));
    {
        // Both changes are made under one lock; otherwise a frame delivered between them could be
        // held again and keep its buffer occupied.
        std::unique_lock<std::mutex> locker(received.mutex);
        received.held.clear();
        received.keep = false;
    }
    int const resumed = received.count.load();
    EXPECT_TRUE(waitUntil([&] { return received.count.load() > resumed + 10; }));
    capturer.waitFinished();
}

TEST_F(DisplayCapturerTest, StartingAgainStopsTheFirstStreamAndWaitCoversBoth)
{
    DisplayCapturer capturer(core.uiContext());
    Received first;
    Received second;
    ASSERT_TRUE(capturer.start(rightDisplay(), first.callback()));
    ASSERT_TRUE(waitUntil([&] { return first.count.load() > 0; }));
    ASSERT_TRUE(capturer.start(rightDisplay(), second.callback()));
    // A delivery already running when the second started may still end; nothing after it.
    int const firstCount = first.count.load();
    ASSERT_TRUE(waitUntil([&] { return second.count.load() > 3; }));
    EXPECT_LE(first.count.load(), firstCount + 1);
    capturer.waitFinished();
    int const secondCount = second.count.load();
    // Anything delivered after waitFinished() would raise the count during this pause.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(second.count.load(), secondCount);
}

TEST_F(DisplayCapturerTest, WaitingWithoutAStreamReturnsAtOnce)
{
    DisplayCapturer capturer(core.uiContext());
    auto const begin = std::chrono::steady_clock::now();
    capturer.waitFinished();
    capturer.stopAsync();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 1s);
}

// A consumer that ends the capture from its own callback (a source closed by the frame it was given) is not left
// waiting for its own delivery to end.
TEST_F(DisplayCapturerTest, WaitingFromTheCallbackReturns)
{
    DisplayCapturer capturer(core.uiContext());
    std::promise<void> returned;
    std::atomic<bool> first{true};
    ASSERT_TRUE(capturer.start(rightDisplay(), [&](std::shared_ptr<IDisplayFrame> const&) {
        // Only the first delivery goes on; a second set_value() on the same promise would throw.
        if (!first.exchange(false))
            return;
        capturer.waitFinished();
        returned.set_value();
    }));
    // The time limit turns a callback stuck waiting for itself into a failed assertion here.
    ASSERT_EQ(returned.get_future().wait_for(10s), std::future_status::ready);
    // The wait inside the callback cannot cover that callback's own end. This one, from the test
    // thread, does, before the promise and the flag it refers to are destroyed.
    capturer.waitFinished();
}

TEST_F(DisplayCapturerTest, TheMinimumFrameTimeSpacesTheFrames)
{
    DisplayCapturer capturer(core.uiContext());
    Received received;
    DisplayCapturer::StreamDesc desc = rightDisplay();
    desc.minFrameTimeMs = 100;
    ASSERT_TRUE(capturer.start(desc, received.callback()));
    ASSERT_TRUE(waitUntil([&] { return received.count.load() > 0; }));
    // Counting begins after the first frame, so the time the stream needs to start does not lower
    // the result.
    int const begin = received.count.load();
    std::this_thread::sleep_for(1000ms);
    int const frames = received.count.load() - begin;
    capturer.waitFinished();
    // Ten a second at most (one more for the edges of the second); a loaded machine may give fewer.
    EXPECT_LE(frames, 11);
    EXPECT_GE(frames, 2);
}

} // namespace
