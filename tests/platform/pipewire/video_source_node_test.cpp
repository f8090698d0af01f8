#include "platform/pipewire/video_source_node.h"
#include "tests/support/pipewire_stack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using platform::pipewire::FrameSize;
using platform::pipewire::NodeOptions;
using platform::pipewire::VideoSourceNode;
using test_support::GstFrames;
using test_support::GstReader;
using test_support::PipeWireStack;

namespace {

using namespace std::chrono_literals;

std::ostream& operator<<(std::ostream& out, FrameSize size)
{
    return out << size.width << "x" << size.height;
}

// What the node reported, for waiting on from the test's thread.
class Recorder
{
public:
    VideoSourceNode::Callbacks callbacks()
    {
        VideoSourceNode::Callbacks callbacks;
        callbacks.formatChosen = [this](FrameSize size) { record([&] { formats_.push_back(size); }); };
        callbacks.streamingChanged = [this](bool streaming) { record([&] { streaming_.push_back(streaming); }); };
        callbacks.consumersChanged = [this](std::vector<int> pids) { record([&] { consumers_.push_back(pids); }); };
        return callbacks;
    }

    // Waits (generously: the machine may be loaded) until the condition holds on what was recorded.
    bool waitFor(std::function<bool(Recorder const&)> const& condition, std::chrono::milliseconds timeout = 20s)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return condition(*this); });
    }

    bool lastStreaming() const { return !streaming_.empty() && streaming_.back(); }
    std::vector<int> lastConsumers() const { return consumers_.empty() ? std::vector<int>{} : consumers_.back(); }
    bool chose(FrameSize size) const
    {
        for (FrameSize format : formats_)
            if (format == size)
                return true;
        return false;
    }

    std::vector<bool> streamingHistory()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return streaming_;
    }
    int callbackCount()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    template <typename Change> void record(Change change)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            change();
            ++count_;
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<FrameSize> formats_;
    std::vector<bool> streaming_;
    std::vector<std::vector<int>> consumers_;
    int count_ = 0;
};

// The four quadrants of every pushed frame, as RGB; the frames go out as BGRA.
struct Rgb
{
    int r, g, b;
};
Rgb const kQuadrants[4] = {{230, 20, 20}, {20, 200, 40}, {30, 40, 220}, {250, 250, 250}};

std::vector<std::uint8_t> quadrantFrame(FrameSize size)
{
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(size.width) * size.height * 4);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            Rgb const colour = kQuadrants[(y >= size.height / 2 ? 2 : 0) + (x >= size.width / 2 ? 1 : 0)];
            std::uint8_t* pixel = &frame[(static_cast<std::size_t>(y) * size.width + x) * 4];
            pixel[0] = static_cast<std::uint8_t>(colour.b);
            pixel[1] = static_cast<std::uint8_t>(colour.g);
            pixel[2] = static_cast<std::uint8_t>(colour.r);
            pixel[3] = 255;
        }
    }
    return frame;
}

// Pushes the quadrant frame at the negotiated size 60 times a second, as the extension's timer does, from a
// thread of its own.
class Pusher
{
public:
    explicit Pusher(VideoSourceNode& node) : node_(node), thread_([this] { run(); }) {}
    ~Pusher()
    {
        stop_ = true;
        thread_.join();
    }
    int sent() const { return sent_; }

private:
    void run()
    {
        FrameSize size;
        std::vector<std::uint8_t> frame;
        auto next = std::chrono::steady_clock::now();
        while (!stop_) {
            FrameSize const negotiated = node_.negotiatedSize();
            if (negotiated.width > 0 && negotiated != size) {
                size = negotiated;
                frame = quadrantFrame(size);
            }
            if (!frame.empty()) {
                auto const pts = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
                if (node_.pushFrame(frame.data(), size.width, size.height, size.width * 4u, pts))
                    ++sent_;
            }
            next += 16667us;
            std::this_thread::sleep_until(next);
        }
    }

    VideoSourceNode& node_;
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    std::thread thread_;
};

NodeOptions nodeOptions(std::vector<FrameSize> sizes = {{1280, 720}, {640, 480}, {320, 240}})
{
    NodeOptions options;
    options.nodeName = "vz-test-camera";
    options.description = "Vezmora Test Camera";
    options.sizes = std::move(sizes);
    return options;
}

void expectQuadrants(GstFrames const& read)
{
    ASSERT_FALSE(read.frames.empty()) << read.log;
    for (QImage const& image : read.frames) {
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            int const x = (quadrant % 2) * image.width() / 2 + image.width() / 4;
            int const y = (quadrant / 2) * image.height() / 2 + image.height() / 4;
            QRgb const pixel = image.pixel(x, y);
            Rgb const expected = kQuadrants[quadrant];
            EXPECT_NEAR(qRed(pixel), expected.r, 2) << "quadrant " << quadrant;
            EXPECT_NEAR(qGreen(pixel), expected.g, 2) << "quadrant " << quadrant;
            EXPECT_NEAR(qBlue(pixel), expected.b, 2) << "quadrant " << quadrant;
        }
    }
}

class VideoSourceNodeReading : public ::testing::Test
{
protected:
    PipeWireStack stack;
    Recorder recorder;
};

TEST_F(VideoSourceNodeReading, AReaderAskingNoSizeGetsTheFirstWithThePushedColours)
{
    VideoSourceNode node(nodeOptions(), recorder.callbacks());
    Pusher pusher(node);
    GstFrames const read = test_support::readFrames("vz-test-camera", 3);
    EXPECT_EQ(read.exitStatus, 0) << read.log;
    EXPECT_EQ(read.width, 1280);
    EXPECT_EQ(read.height, 720);
    EXPECT_EQ(read.frames.size(), 3u);
    expectQuadrants(read);
    EXPECT_TRUE(recorder.waitFor([](Recorder const& r) { return r.chose({1280, 720}); }));
}

} // namespace
