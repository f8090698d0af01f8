#include "platform/screen/capture.h"
#include "platform/screen/display_stream.h"

#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::screen::DisplayStream;
using platform::screen::Surface;

// Collects what a stream hands out; keeps the surfaces when asked to, as a slow consumer does.
struct Collector
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<Surface>> held;
    std::shared_ptr<Surface> last;
    int frames = 0;
    bool stopped = false;
    bool keep = false;

    DisplayStream::Handler handler()
    {
        return [this](DisplayStream::Status status, std::shared_ptr<Surface> const& surface) {
            std::lock_guard<std::mutex> lock(mutex);
            if (status == DisplayStream::Status::Stopped) {
                stopped = true;
            } else {
                ++frames;
                if (keep)
                    held.push_back(surface);
                else
                    last = surface;
            }
            changed.notify_all();
        };
    }

    template <typename Predicate> bool waitFor(Predicate predicate, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return predicate(); });
    }
};

class DisplayStreamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.ok());
        ASSERT_TRUE(x.hasPlainTrueColor());
    }

    static std::uint32_t pixel(Surface const& surface, int px, int py)
    {
        std::uint32_t value = 0;
        std::memcpy(&value,
                    surface.data() + std::size_t(py) * std::size_t(surface.bytesPerRow()) + std::size_t(px) * 4u, 4);
        return value;
    }

    test_x11::Display x;
};

// Both transfers give the server's pixels, opaque, in the stream's rectangle; the plain capture agrees.
TEST_F(DisplayStreamTest, SharedMemoryAndSocketGiveTheSamePicture)
{
    x.createWindow(100, 100, 50, 40, 0x3366cc);
    x.createWindow(150, 120, 30, 30, 0xcc2200);
    platform::screen::Image const reference = platform::screen::captureArea(90, 90, 120, 90);
    ASSERT_FALSE(reference.isNull());
    for (bool shared : {true, false}) {
        Collector collector;
        DisplayStream::Options options;
        options.x = 90;
        options.y = 90;
        options.width = options.outputWidth = 120;
        options.height = options.outputHeight = 90;
        options.showCursor = false;
        options.allowSharedMemory = shared;
        std::unique_ptr<DisplayStream> stream = DisplayStream::create(options, collector.handler());
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->usesSharedMemory(), shared);
        ASSERT_TRUE(stream->start());
        ASSERT_TRUE(collector.waitFor([&] { return collector.last != nullptr; }));
        std::shared_ptr<Surface> surface;
        {
            std::lock_guard<std::mutex> lock(collector.mutex);
            surface = collector.last;
        }
        ASSERT_EQ(surface->width(), 120);
        ASSERT_EQ(surface->height(), 90);
        for (int py = 0; py < 90; ++py) {
            for (int px = 0; px < 120; ++px)
                ASSERT_EQ(pixel(*surface, px, py), reference.pixel(px, py)) << px << "," << py << " shared " << shared;
        }
        EXPECT_EQ(pixel(*surface, 10 + 5, 10 + 5), 0xff3366ccu);
        stream->stop();
        ASSERT_TRUE(collector.waitFor([&] { return collector.stopped; }));
    }
}

// A consumer that keeps every picture gets as many as the ring has buffers, then none, until it lets go.
TEST_F(DisplayStreamTest, HeldBuffersMakeFramesDropInsteadOfQueueing)
{
    Collector collector;
    collector.keep = true;
    DisplayStream::Options options;
    options.width = options.outputWidth = 64;
    options.height = options.outputHeight = 64;
    options.queueDepth = 3;
    options.minFrameTimeMs = 5;
    std::unique_ptr<DisplayStream> stream = DisplayStream::create(options, collector.handler());
    ASSERT_TRUE(stream && stream->start());
    ASSERT_TRUE(collector.waitFor([&] { return collector.frames >= 3; }));
    // Some forty grabs fall due meanwhile; each finds every buffer held.
    std::this_thread::sleep_for(200ms);
    {
        std::lock_guard<std::mutex> lock(collector.mutex);
        EXPECT_EQ(collector.frames, 3);
        EXPECT_NE(collector.held[0]->data(), collector.held[1]->data());
        collector.held.clear();
    }
    ASSERT_TRUE(collector.waitFor([&] { return collector.frames >= 6; }));
    stream->stop();
    ASSERT_TRUE(collector.waitFor([&] { return collector.stopped; }));
}

TEST_F(DisplayStreamTest, ScaledAndCursorPictures)
{
    x.createWindow(0, 0, 200, 100, 0x00ff00);
    x.setRootCursor(0xffff, 0, 0, 0, 0, 0xffff, 0, 0);
    x.createWindow(300, 300, 100, 100, 0x202020);
    // The window's own cursor is the root's, inherited.
    x.warpPointer(340, 340);
    Collector collector;
    DisplayStream::Options options;
    options.x = 300;
    options.y = 300;
    options.width = 100;
    options.height = 100;
    options.outputWidth = 100;
    options.outputHeight = 100;
    std::unique_ptr<DisplayStream> stream = DisplayStream::create(options, collector.handler());
    ASSERT_TRUE(stream && stream->start());
    ASSERT_TRUE(collector.waitFor([&] { return collector.last != nullptr; }));
    {
        std::lock_guard<std::mutex> lock(collector.mutex);
        // The cursor's top rows are red, its bottom rows blue, its hot spot at the pointer.
        EXPECT_EQ(pixel(*collector.last, 41, 41), 0xffff0000u);
        EXPECT_EQ(pixel(*collector.last, 41, 50), 0xff0000ffu);
        EXPECT_EQ(pixel(*collector.last, 20, 20), 0xff202020u);
    }
    stream.reset();

    Collector scaled;
    options.x = 0;
    options.y = 0;
    options.width = 400;
    options.height = 200;
    options.outputWidth = 200;
    options.outputHeight = 100;
    options.showCursor = false;
    // Declared after its collector, so that the stream's thread has ended before the collector goes.
    std::unique_ptr<DisplayStream> const scaledStream = DisplayStream::create(options, scaled.handler());
    ASSERT_TRUE(scaledStream && scaledStream->start());
    ASSERT_TRUE(scaled.waitFor([&] { return scaled.last != nullptr; }));
    std::lock_guard<std::mutex> lock(scaled.mutex);
    EXPECT_EQ(scaled.last->width(), 200);
    EXPECT_EQ(scaled.last->height(), 100);
    EXPECT_EQ(pixel(*scaled.last, 50, 25), 0xff00ff00u);
}

TEST_F(DisplayStreamTest, UnusableOptionsMakeNoStream)
{
    auto handler = [](DisplayStream::Status, std::shared_ptr<Surface> const&) {};
    DisplayStream::Options options;
    options.width = options.outputWidth = 100;
    options.height = options.outputHeight = 100;
    EXPECT_TRUE(DisplayStream::create(options, handler));
    EXPECT_FALSE(DisplayStream::create(options, {}));
    DisplayStream::Options offScreen = options;
    offScreen.x = x.screen()->width_in_pixels - 50;
    EXPECT_FALSE(DisplayStream::create(offScreen, handler));
    DisplayStream::Options empty = options;
    empty.outputWidth = 0;
    EXPECT_FALSE(DisplayStream::create(empty, handler));
    // A stream that never started drops its handler and what it holds.
    auto token = std::make_shared<int>(1);
    {
        std::unique_ptr<DisplayStream> stream =
            DisplayStream::create(options, [token](DisplayStream::Status, std::shared_ptr<Surface> const&) {});
        ASSERT_TRUE(stream);
    }
    EXPECT_EQ(token.use_count(), 1);
}

} // namespace
