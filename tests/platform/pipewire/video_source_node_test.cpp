/*
 * Runs a VideoSourceNode against a PipeWire session set up by the test and checks what real
 * readers receive and what the node reports. A Pusher thread feeds quadrant-coloured frames into
 * the node, readers consume them in processes or streams of their own, and a Recorder collects the
 * node's callbacks so that the test's thread can wait on them. Callbacks and frames arrive
 * asynchronously, so the tests wait for a state before they act on it. Declaration order matters
 * throughout: the node has to go before the stack and recorder it uses, and a Pusher before its
 * node.
 */
#include "platform/pipewire/video_source_node.h"
#include "tests/support/child_process.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/raw_video_reader.h"
#include "tests/support/temp_folder.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <signal.h>
#include <vector>

using platform::pipewire::FrameSize;
using platform::pipewire::NodeOptions;
using platform::pipewire::VideoSourceNode;
using test_support::GstFrames;
using test_support::GstReader;
using test_support::PipeWireStack;

// For the messages of failed expectations (found by argument-dependent lookup, hence in the type's namespace).
namespace platform::pipewire {
static std::ostream& operator<<(std::ostream& out, FrameSize size)
{
    return out << size.width << "x" << size.height;
}
} // namespace platform::pipewire

namespace {

using namespace std::chrono_literals;

// What the node reported, for waiting on from the test's thread.
class Recorder
{
public:
    // The callbacks capture this Recorder by pointer, so it must outlive the node that holds them.
    // The fixtures ensure that by keeping the recorder as a member while the node is a local of
    // the test body.
    VideoSourceNode::Callbacks callbacks()
    {
        VideoSourceNode::Callbacks callbacks;
        callbacks.formatChosen = [this](FrameSize size) { record([&] { formats_.push_back(size); }); };
        callbacks.streamingChanged = [this](bool streaming) { record([&] { streaming_.push_back(streaming); }); };
        callbacks.consumersChanged = [this](std::vector<int> pids) { record([&] { consumers_.push_back(pids); }); };
        callbacks.daemonLost = [this] {
            record([&] {
                // The readers' end is told before the loss itself.
                lossAfterEnd_ = !lastStreaming() && lastConsumers().empty();
                ++losses_;
            });
        };
        return callbacks;
    }

    // Waits (generously: the machine may be loaded) until the condition holds on what was recorded.
    bool waitFor(std::function<bool(Recorder const&)> const& condition, std::chrono::milliseconds timeout = 20s)
    {
        // The predicate is checked before any sleep, so something recorded before the call
        // satisfies it at once, and a timeout of 0ms is a plain look at the present state under
        // the lock.
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return condition(*this); });
    }

    // Takes no lock, because waitFor's conditions and the daemonLost change call it with mutex_
    // already held, and locking that mutex a second time would deadlock. With nothing recorded yet
    // it gives false, the same as after streaming has ended.
    bool lastStreaming() const { return !streaming_.empty() && streaming_.back(); }
    std::vector<int> lastConsumers() const { return consumers_.empty() ? std::vector<int>{} : consumers_.back(); }
    // Searches the whole history and not just the latest entry, so it still holds after the reader
    // that negotiated the size has left.
    bool chose(FrameSize size) const
    {
        for (FrameSize format : formats_)
            if (format == size)
                return true;
        return false;
    }

    // Locks for itself and returns a copy, so it must not be called from a waitFor condition,
    // which already holds mutex_.
    std::vector<bool> streamingHistory()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return streaming_;
    }
    int losses() const { return losses_; }
    bool lossAfterEnd() const { return lossAfterEnd_; }
    int callbackCount()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    // Applies the change under the lock and notifies after releasing it, so a woken waiter does
    // not run straight into a mutex that is still held. Each callback goes through here, which is
    // what lets waitFor re-check its condition after every report.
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
    // One entry for each report, each the full list of pids at that moment; an empty inner list
    // therefore means that nobody reads, not that nothing was reported.
    std::vector<std::vector<int>> consumers_;
    int losses_ = 0;
    bool lossAfterEnd_ = false;
    int count_ = 0;
};

// The four quadrants of every pushed frame, as RGB; the frames go out as BGRA.
struct Rgb
{
    int r, g, b;
};
// Ordered top left, top right, bottom left, bottom right. quadrantFrame and expectQuadrants both
// index it as 2 * lower half + right half, so the two must change together. The four colours
// differ clearly, so swapped channels or a flipped image show up.
Rgb const kQuadrants[4] = {{230, 20, 20}, {20, 200, 40}, {30, 40, 220}, {250, 250, 250}};

std::vector<std::uint8_t> quadrantFrame(FrameSize size)
{
    // The cast comes first so that the product is computed in size_t and not in int. A 1280x720
    // frame takes 1280 * 720 * 4 = 3686400 bytes, with no padding between rows.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(size.width) * size.height * 4);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            // In a 1280x720 frame the pixel x = 640, y = 100 lies in the upper half (0) and the
            // right half (1), so it gets entry 1, the green one.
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

// Pushes the quadrant frame at the negotiated size at the node's rate, as the extension's timer does, from a thread
// of its own.
class Pusher
{
public:
    // The thread starts inside the constructor and uses the node until the destructor has joined
    // it, so a Pusher must be declared after its node or live in an inner scope that ends before
    // the node is reset.
    explicit Pusher(VideoSourceNode& node) : node_(node), thread_([this] { run(); }) {}
    ~Pusher()
    {
        // The flag must be set before the join, or run() would never leave its loop. The join can
        // take up to about one frame interval, since the thread may be asleep until its next
        // deadline.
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
            // Until a size is negotiated the width is not above 0, so the frame stays empty and
            // nothing is pushed. The frame is rebuilt only when the size changes, which keeps the
            // cost of drawing it out of the ordinary rounds.
            if (negotiated.width > 0 && negotiated != size) {
                size = negotiated;
                frame = quadrantFrame(size);
            }
            if (!frame.empty()) {
                auto const pts = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
                // The negotiated size can change between the query above and this call. The push
                // is then refused for its size, and the next round picks up the new one.
                if (node_.pushFrame(frame.data(), size.width, size.height, size.width * 4u, pts))
                    ++sent_;
            }
            // Deadlines add up from the start time and not from the end of each round, so the time
            // spent pushing does not lower the rate. The rate is read again every round, so
            // setFramesPerSecond takes effect here too: 30 gives steps of 33333333 ns, 25 gives
            // 40000000 ns.
            next += std::chrono::nanoseconds(1s) / node_.framesPerSecond();
            std::this_thread::sleep_until(next);
        }
    }

    VideoSourceNode& node_;
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    // Declared last because members are initialised in declaration order: run() starts at once and
    // reads stop_ and sent_, which must exist by then.
    std::thread thread_;
};

// The order of the sizes matters: a reader that asks for no size is expected to get the first one.
// The frame rate keeps the default of NodeOptions, which the tests expect to be 30.
NodeOptions nodeOptions(std::vector<FrameSize> sizes = {{1280, 720}, {640, 480}, {320, 240}})
{
    NodeOptions options;
    options.nodeName = "vz-test-camera";
    options.description = "Vezmora Test Camera";
    options.sizes = std::move(sizes);
    return options;
}

// Polls for states that the Recorder is not told about, such as a reader's frame count. The
// condition is evaluated at least once and may have side effects, as when a test retries pushFrame
// until a frame is accepted.
bool waitUntil(std::function<bool()> const& condition, std::chrono::milliseconds timeout = 20s)
{
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

void expectQuadrants(GstFrames const& read)
{
    // An ASSERT in a helper leaves only the helper, so the calling test records the failure and
    // goes on.
    ASSERT_FALSE(read.frames.empty()) << read.log;
    for (QImage const& image : read.frames) {
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            // Samples the middle of each quadrant, well away from the edges where scaling or
            // conversion could blend colours. For quadrant 3 at 1280x720 that is x = 640 + 320 =
            // 960 and y = 360 + 180 = 540.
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
    // Declared as a member so that the session is up before a test body creates its node and is
    // taken down only after that node is gone.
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
    // The callback is recorded independently of the reader's end, so this waits for it and does
    // not assume that it has already arrived.
    EXPECT_TRUE(recorder.waitFor([](Recorder const& r) { return r.chose({1280, 720}); }));
}

TEST_F(VideoSourceNodeReading, AReaderAskingAnOfferedSizeGetsIt)
{
    VideoSourceNode node(nodeOptions(), recorder.callbacks());
    Pusher pusher(node);
    // Both readers use the same node one after the other, so the second pass also shows that the
    // node negotiates afresh and is not stuck at the size of the reader before.
    for (FrameSize size : {FrameSize{640, 480}, FrameSize{320, 240}}) {
        GstFrames const read = test_support::readFrames("vz-test-camera", 2, size.width, size.height);
        EXPECT_EQ(read.exitStatus, 0) << size << read.log;
        EXPECT_EQ(read.width, size.width);
        EXPECT_EQ(read.height, size.height);
        expectQuadrants(read);
        EXPECT_TRUE(recorder.waitFor([size](Recorder const& r) { return r.chose(size); })) << size;
    }
}

TEST_F(VideoSourceNodeReading, NewSizesReachTheNextReader)
{
    VideoSourceNode node(nodeOptions(), recorder.callbacks());
    Pusher pusher(node);
    {
        // Sizes offered while a reader reads leave it alone: it goes on at its size.
        GstReader reading("vz-test-camera", 0);
        // The new sizes may come only once the reader is streaming; earlier, it could still
        // negotiate from the new list and the check for 1280 would mean nothing.
        ASSERT_TRUE(recorder.waitFor([](Recorder const& r) { return r.lastStreaming(); }));
        node.setSizes({{1920, 1080}});
        int const had = reading.framesReceived();
        std::this_thread::sleep_for(500ms);
        // At 30 frames a second, 500 ms bring about 15 frames, so more than 5 leaves room for a
        // slow machine while still failing if the stream stalls.
        EXPECT_GT(reading.framesReceived(), had + 5) << "reads on";
        GstFrames const before = reading.stop();
        EXPECT_EQ(before.width, 1280) << before.log;
    }
    // They are offered once it has gone.
    ASSERT_TRUE(recorder.waitFor([](Recorder const& r) { return !r.lastStreaming(); }));
    GstFrames const after = test_support::readFrames("vz-test-camera", 2);
    EXPECT_EQ(after.exitStatus, 0) << after.log;
    EXPECT_EQ(after.width, 1920);
    EXPECT_EQ(after.height, 1080);
    expectQuadrants(after);
    EXPECT_TRUE(recorder.waitFor([](Recorder const& r) { return r.chose({1920, 1080}); }));
}

// The rate of the frames the reader received from its frame `from` on, over `count` more frames (waited for).
double measuredRate(test_support::RawVideoReader const& reader, int from, int count)
{
    // Measuring count intervals takes count + 1 frames: from = 5 and count = 60 wait for 66 frames
    // in all. If they do not come, the 0 returned is far from any rate expected here, so the
    // caller's EXPECT_NEAR fails.
    if (!reader.waitForFrames(from + count + 1, 20000))
        return 0;
    return reader.rateOver(from, count);
}

TEST_F(VideoSourceNodeReading, ARunningReaderFollowsANewRateAtTheSizeItReads)
{
    NodeOptions options = nodeOptions();
    options.framesPerSecond = 30;
    VideoSourceNode node(options, recorder.callbacks());
    Pusher pusher(node);
    // A reader that takes any size and rate, as a browser's camera is.
    test_support::RawVideoReader reader("vz-test-camera");
    ASSERT_TRUE(reader.waitForFrames(5, 20000)) << reader.error();
    EXPECT_EQ(reader.negotiatedRate(), std::make_pair(30, 1));
    EXPECT_EQ(reader.negotiatedSize(), QSize(1280, 720));
    // Measures from the frames received so far, so the uneven start of the stream stays out. Sixty
    // intervals at 30 a second take about 2 s, and the tolerance of 1 keeps 30 and 25 apart.
    EXPECT_NEAR(measuredRate(reader, reader.framesReceived(), 60), 30, 1.0);
    // Sizes that wait for the reader to leave, whose first it would take if they were offered now.
    node.setSizes({{640, 480}, {1280, 720}});

    // Changes the rate offered to the reader and, through framesPerSecond(), the pace of the
    // Pusher, so the negotiated rate and the measured one can both be checked below.
    node.setFramesPerSecond(25);
    EXPECT_EQ(node.framesPerSecond(), 25);
    ASSERT_TRUE(reader.waitForRate(25, 1, 5000)) << reader.negotiatedRate().first << " " << reader.error();
    EXPECT_EQ(reader.negotiatedSize(), QSize(1280, 720)) << "kept its size";
    // The starting frame is taken after waitForRate has succeeded, so the frames sent at 30 a
    // second before the change do not distort the result.
    EXPECT_NEAR(measuredRate(reader, reader.framesReceived(), 50), 25, 1.0);
    EXPECT_TRUE(reader.error().empty()) << reader.error();
}

TEST_F(VideoSourceNodeReading, TheNextReaderGetsEverySizeAtTheNewRate)
{
    VideoSourceNode node(nodeOptions(), recorder.callbacks());
    Pusher pusher(node);
    {
        // Reads at the last size of the list on purpose: if the change of rate left the offer
        // narrowed to the running reader's size, the next reader would get 320x240 and not the
        // first size, 1280x720.
        GstReader reading("vz-test-camera", 0, 320, 240);
        ASSERT_TRUE(waitUntil([&] { return reading.framesReceived() > 0; }));
        node.setFramesPerSecond(25);
        // More than 20 frames in total, counted after the change, show that the stream survived
        // it. The scope then ends the reader, which the wait for streaming to stop depends on.
        ASSERT_TRUE(waitUntil([&] { return reading.framesReceived() > 20; }));
    }
    ASSERT_TRUE(recorder.waitFor([](Recorder const& r) { return !r.lastStreaming(); }));
    // The whole list is back, at the new rate: one asking no size gets the first.
    GstFrames const after = test_support::readFrames("vz-test-camera", 2);
    EXPECT_EQ(after.exitStatus, 0) << after.log;
    EXPECT_EQ(QSize(after.width, after.height), QSize(1280, 720));
    EXPECT_EQ(std::make_pair(after.rateNumerator, after.rateDenominator), std::make_pair(25, 1)) << after.log;
    expectQuadrants(after);
}

class VideoSourceNodeConsumers : public ::testing::Test
{
protected:
    PipeWireStack stack;
    Recorder recorder;
};

TEST_F(VideoSourceNodeConsumers, StreamingAndConsumersFollowAReader)
{
    VideoSourceNode node(nodeOptions(), recorder.callbacks());
    Pusher pusher(node);
    GstReader reader("vz-test-camera", 0);
    int const pid = reader.pid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(recorder.waitFor([](Recorder const& r) { return r.lastStreaming(); }));
    // Consumers are identified by process id, so the list must hold exactly the pid of the
    // reader's process and nothing else.
    EXPECT_TRUE(recorder.waitFor([pid](Recorder const& r) { return r.lastConsumers() == std::vector<int>{pid}; }))
        << "gst-launch-1.0 is " << pid;
    EXPECT_TRUE(reader.running());

    reader.stop();
    EXPECT_TRUE(recorder.waitFor([](Recorder const& r) { return !r.lastStreaming(); }));
    EXPECT_TRUE(recorder.waitFor([](Recorder const& r) { return r.lastConsumers().empty(); }));
    // The whole history is compared and not just the last value, so a stream that briefly stopped
    // and started again while the reader was running would fail here.
    EXPECT_EQ(recorder.streamingHistory(), (std::vector<bool>{true, false}));
}

TEST_F(VideoSourceNodeConsumers, DisconnectingOneConsumerEndsOnlyItsStream)
{
    VideoSourceNode node(nodeOptions(), recorder.callbacks());
    Pusher pusher(node);
    GstReader first("vz-test-camera", 0);
    int const firstPid = first.pid();
    // The second reader starts only once the first is listed and receiving. The pid lists are
    // compared in order, so starting both at once would leave it open which comes first.
    ASSERT_TRUE(recorder.waitFor([&](Recorder const& r) { return r.lastConsumers() == std::vector<int>{firstPid}; }));
    ASSERT_TRUE(waitUntil([&] { return first.framesReceived() > 0; }));
    GstReader second("vz-test-camera", 0);
    int const secondPid = second.pid();
    ASSERT_TRUE(recorder.waitFor([&](Recorder const& r) {
        return r.lastConsumers() == std::vector<int>{firstPid, secondPid};
    }));

    node.disconnectConsumer(firstPid);
    EXPECT_TRUE(recorder.waitFor([&](Recorder const& r) { return r.lastConsumers() == std::vector<int>{secondPid}; }));
    // The first reader gets nothing more (after what its pipeline still held), and nobody links it again; the
    // second goes on.
    std::this_thread::sleep_for(500ms);
    // The counts are taken after a pause of 500 ms that lets the first reader's pipeline drain.
    // From then on its count must not move at all, while the second should gain about 30 frames in
    // the next second, of which more than 10 are required.
    int const firstFrames = first.framesReceived();
    int const secondFrames = second.framesReceived();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(first.framesReceived(), firstFrames);
    EXPECT_GT(second.framesReceived(), secondFrames + 10);
    EXPECT_TRUE(recorder.lastStreaming());
    EXPECT_EQ(recorder.lastConsumers(), std::vector<int>{secondPid});
}

TEST_F(VideoSourceNodeConsumers, AConsumerThatDiesLeavesTheOthersReading)
{
    VideoSourceNode node(nodeOptions(), recorder.callbacks());
    Pusher pusher(node);
    GstReader crashing("vz-test-camera", 0);
    GstReader staying("vz-test-camera", 0);
    // Both readers must be receiving before one is killed. SIGKILL cannot be handled, so the dying
    // reader has no chance to disconnect in an orderly way.
    ASSERT_TRUE(waitUntil([&] { return crashing.framesReceived() > 0 && staying.framesReceived() > 0; }));
    int const stayingPid = staying.pid();
    ::kill(crashing.pid(), SIGKILL);
    EXPECT_TRUE(recorder.waitFor([&](Recorder const& r) { return r.lastConsumers() == std::vector<int>{stayingPid}; }));
    // Taken after the dead consumer has left the list, so the 10 further frames are known to have
    // come after its death and not from before it.
    int const before = staying.framesReceived();
    EXPECT_TRUE(waitUntil([&] { return staying.framesReceived() > before + 10; }));
    EXPECT_TRUE(recorder.lastStreaming());
}

// A consumer that takes every buffer it is sent and gives none back, as a reader that has fallen behind holds
// them, and that dies (SIGKILL, by its own hand) once no more come: started by the test below as a process of its
// own, on the test's PipeWire session. It prints "held <n>" for each buffer.
struct Hoarder
{
    // Handed to the stream callback as its user data, because a C function pointer cannot capture
    // anything. It lives on the stack of the child test, which stays inside the main loop until
    // the process dies.
    pw_main_loop* loop = nullptr;
    pw_stream* stream = nullptr;
    spa_source* idle = nullptr;
    int held = 0;
};

// The DISABLED_ prefix keeps this out of an ordinary run, where it would kill the whole test
// program. The parent test starts it by name through startChild.
TEST(Child, DISABLED_HoardingConsumer)
{
    pw_init(nullptr, nullptr);
    Hoarder hoarder;
    hoarder.loop = pw_main_loop_new(nullptr);
    ASSERT_NE(hoarder.loop, nullptr);
    pw_loop* const loop = pw_main_loop_get_loop(hoarder.loop);
    // The timer is created unarmed and first set by the process callback, so a consumer that the
    // node never serves does not kill itself. The parent then sees its wait for the child fail.
    hoarder.idle = pw_loop_add_timer(
        loop,
        [](void*, std::uint64_t) {
            std::fflush(stdout);
            ::raise(SIGKILL);
        },
        nullptr);

    // Static because the stream keeps a pointer to this table and does not copy it, so it must
    // live as long as the stream.
    static pw_stream_events const events = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.process = [](void* data) {
            auto* self = static_cast<Hoarder*>(data);
            // Takes every buffer that is ready and never calls pw_stream_queue_buffer, which is
            // what would give them back. The buffers thus stay with this process until it dies.
            while (pw_stream_dequeue_buffer(self->stream)) {
                std::printf("held %d\n", ++self->held);
                std::fflush(stdout);
            }
            // Dead once nothing more has come for a while: the node sends no more while it holds this many.
            timespec after{0, 300 * 1000 * 1000};
            // A relative one-shot timer: the null interval means no repeat and false means not
            // absolute. Each process call moves the deadline 300 ms on, so it fires only after the
            // stream has been quiet for that long.
            pw_loop_update_timer(pw_main_loop_get_loop(self->loop), self->idle, &after, nullptr, false);
        };
        return events;
    }();
    // The stream takes ownership of the properties, so they are not freed here. The target object
    // ties the stream to the test's node and not to whichever camera the session would pick.
    pw_properties* const props =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Camera",
                          PW_KEY_TARGET_OBJECT, "vz-test-camera", nullptr);
    hoarder.stream = pw_stream_new_simple(loop, "vz-hoarding-consumer", props, &events, &hoarder);
    ASSERT_NE(hoarder.stream, nullptr);

    std::uint8_t storage[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
    spa_rectangle size{1280, 720}, smallest{1, 1}, largest{16384, 16384};
    spa_fraction rate{60, 1}, slowest{0, 1}, fastest{1000, 1};
    // In each choice the first value is the preferred one, which is why BGRx stands twice: once as
    // the default and once as an alternative. The ranges are default, smallest, largest. The
    // finished pod lies inside storage, which must therefore stay alive until the connect call.
    spa_pod const* format = static_cast<spa_pod const*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));
    // PW_STREAM_FLAG_RT_PROCESS is not set, so process runs on the main loop's own thread, the
    // same one as the timer. That is why held and the timer need no locking.
    ASSERT_EQ(pw_stream_connect(hoarder.stream, PW_DIRECTION_INPUT, PW_ID_ANY,
                                static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                                &format, 1),
              0);
    // Nothing quits this loop; the process ends inside it when the idle timer raises SIGKILL, so
    // no clean-up follows.
    pw_main_loop_run(hoarder.loop);
}

// The readers share the node's buffers, and one that falls behind holds each buffer it was sent until it reads it,
// so the frames wait for it; dead then, it never gives those buffers back. The other reader goes on, and so does
// the next one after it (the node keeps its buffers between readers).
TEST_F(VideoSourceNodeConsumers, AConsumerThatDiesHoldingBuffersLeavesTheOthersAndTheNextReading)
{
    VideoSourceNode node(nodeOptions(), recorder.callbacks());
    Pusher pusher(node);
    GstReader staying("vz-test-camera", 0);
    ASSERT_TRUE(waitUntil([&] { return staying.framesReceived() > 0; }));
    int const stayingPid = staying.pid();

    QProcess hoarder;
    test_support::startChild(hoarder, "HoardingConsumer");
    ASSERT_TRUE(hoarder.waitForFinished(20000));
    QString const output = QString::fromUtf8(hoarder.readAll());
    // Qt reports death by a signal as CrashExit. A child whose own ASSERT failed would exit
    // normally instead, and this check then prints its output.
    ASSERT_EQ(hoarder.exitStatus(), QProcess::CrashExit) << output.toStdString();
    // At least two buffers must have been held, or the scenario was not reached. The newline in
    // the search text keeps "held 2" from matching a longer number such as "held 20".
    ASSERT_TRUE(output.contains(QStringLiteral("held 2\n"))) << output.toStdString();

    EXPECT_TRUE(recorder.waitFor([&](Recorder const& r) { return r.lastConsumers() == std::vector<int>{stayingPid}; }));
    int const before = staying.framesReceived();
    EXPECT_TRUE(waitUntil([&] { return staying.framesReceived() > before + 10; })) << output.toStdString();

    staying.stop();
    // Reads from the same node after both earlier consumers are gone, so buffers lost with the
    // dead one would show up here as missing frames.
    GstFrames const next = test_support::readFrames("vz-test-camera", 3);
    EXPECT_EQ(next.exitStatus, 0) << next.log;
    EXPECT_EQ(next.frames.size(), 3u);
    expectQuadrants(next);
}

class VideoSourceNodeErrors : public ::testing::Test
{
protected:
    // No PipeWireStack here: two of the tests depend on there being no session, and the third
    // creates its own.
    Recorder recorder;
};

TEST_F(VideoSourceNodeErrors, BadOptionsAreRefusedBeforeAnyConnection)
{
    struct Case
    {
        char const* what;
        NodeOptions options;
    };
    NodeOptions noName = nodeOptions();
    noName.nodeName.clear();
    NodeOptions noRate = nodeOptions();
    noRate.framesPerSecond = 0;
    // Each case has one flaw. The zero width comes second, after a valid size, so checking only
    // the first entry would not be enough. No session is started, so std::invalid_argument, and
    // not the std::runtime_error of the next test, shows that the options are checked before
    // connecting.
    Case const cases[] = {
        {"no sizes", nodeOptions({})},
        {"zero width", nodeOptions({{1280, 720}, {0, 480}})},
        {"negative height", nodeOptions({{640, -480}})},
        {"huge", nodeOptions({{100000, 100000}})},
        {"no name", noName},
        {"no frame rate", noRate},
    };
    for (Case const& c : cases)
        EXPECT_THROW(VideoSourceNode(c.options, recorder.callbacks()), std::invalid_argument) << c.what;
}

TEST_F(VideoSourceNodeErrors, NoDaemonIsAClearError)
{
    // An empty runtime folder holds no PipeWire socket, so the connection has nothing to reach.
    // PIPEWIRE_REMOTE is removed as well because it could name another one.
    test_support::TempFolder empty;
    ::setenv("PIPEWIRE_RUNTIME_DIR", empty.str().c_str(), 1);
    ::unsetenv("PIPEWIRE_REMOTE");
    // Written out as try and catch because the message is checked too, which EXPECT_THROW alone
    // cannot do.
    try {
        VideoSourceNode node(nodeOptions(), recorder.callbacks());
        ADD_FAILURE() << "a node was made without a daemon";
    } catch (std::runtime_error const& error) {
        EXPECT_NE(std::string(error.what()).find("PipeWire daemon"), std::string::npos) << error.what();
    }
    ::unsetenv("PIPEWIRE_RUNTIME_DIR");
}

TEST_F(VideoSourceNodeErrors, PushFrameRefusesWhatCannotGoOut)
{
    // Declared before the node so that it is destroyed after it.
    PipeWireStack stack;
    VideoSourceNode node(nodeOptions(), recorder.callbacks());
    std::vector<std::uint8_t> const frame = quadrantFrame({1280, 720});
    // Nobody reads yet.
    EXPECT_FALSE(node.pushFrame(frame.data(), 1280, 720, 1280 * 4, 0));
    EXPECT_THROW(node.setSizes({}), std::invalid_argument);
    for (int rate : {0, -25, 1001})
        EXPECT_THROW(node.setFramesPerSecond(rate), std::invalid_argument) << rate;
    EXPECT_EQ(node.framesPerSecond(), 30) << "a refused rate leaves the one offered";

    GstReader reader("vz-test-camera", 0);
    ASSERT_TRUE(recorder.waitFor([](Recorder const& r) { return r.lastStreaming(); }));
    // The first push after streaming is reported may still be refused, so this retries until one
    // is accepted. Only then do the refusals below say something about the frame itself and not
    // about a missing reader.
    ASSERT_TRUE(waitUntil([&] { return node.pushFrame(frame.data(), 1280, 720, 1280 * 4, 0); }));
    struct Case
    {
        char const* what;
        std::uint8_t const* data;
        int width;
        int height;
        std::size_t bytesPerRow;
    };
    // A frame must match the negotiated size exactly, so even 640x480, which is on the offered
    // list, is refused while the reader reads 1280x720. Rows of 1280 * 3 = 3840 bytes are shorter
    // than the 5120 that the width needs.
    Case const refused[] = {
        {"another offered size", frame.data(), 640, 480, 640 * 4},
        {"a size never offered", frame.data(), 1920, 1080, 1920 * 4},
        {"rows shorter than the width", frame.data(), 1280, 720, 1280 * 3},
        {"no pixels", nullptr, 1280, 720, 1280 * 4},
        {"no size", frame.data(), 0, 0, 0},
    };
    for (Case const& c : refused)
        EXPECT_FALSE(node.pushFrame(c.data, c.width, c.height, c.bytesPerRow, 0)) << c.what;
    // A wider stride than the width is a frame like any other.
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(1300) * 4 * 720);
    // Each row is 5200 bytes long: 5120 of pixels and 80 of padding. It is retried like the first
    // push, so a single refusal does not fail the test.
    EXPECT_TRUE(waitUntil([&] { return node.pushFrame(padded.data(), 1280, 720, 1300 * 4, 0); }));
}

class VideoSourceNodeDaemon : public ::testing::Test
{
protected:
    PipeWireStack stack;
    Recorder recorder;
};

TEST_F(VideoSourceNodeDaemon, TheDaemonGoingAwayEndsStreamingWithoutAHang)
{
    // Held by pointer so that the test can destroy the node midway and time its destructor.
    auto node = std::make_unique<VideoSourceNode>(nodeOptions(), recorder.callbacks());
    std::vector<std::uint8_t> const frame = quadrantFrame({1280, 720});
    {
        Pusher pusher(*node);
        GstReader reader("vz-test-camera", 0);
        int const pid = reader.pid();
        // The consumer and the stream must both have been reported before the daemon stops;
        // otherwise the later checks for an empty list and ended streaming would hold from the
        // start and prove nothing.
        ASSERT_TRUE(recorder.waitFor([pid](Recorder const& r) { return r.lastConsumers() == std::vector<int>{pid}; }));
        ASSERT_TRUE(recorder.waitFor([](Recorder const& r) { return r.lastStreaming(); }));

        stack.stopPipeWire();
        EXPECT_TRUE(recorder.waitFor([](Recorder const& r) { return !r.lastStreaming(); }));
        EXPECT_TRUE(recorder.waitFor([](Recorder const& r) { return r.lastConsumers().empty(); }));
        EXPECT_TRUE(recorder.waitFor([](Recorder const& r) { return r.losses() == 1; }));
        // The flag is set at the moment of the loss, so this checks the order of the reports:
        // streaming ended and consumers gone first, then daemonLost.
        EXPECT_TRUE(recorder.waitFor([](Recorder const& r) { return r.lossAfterEnd(); }));
        reader.stop();
    }
    EXPECT_FALSE(node->pushFrame(frame.data(), 1280, 720, 1280 * 4, 0));
    // With the daemon gone these calls have nothing to act on, but they must still return
    // normally; an exception from either would fail the test.
    node->setSizes({{640, 480}});
    node->disconnectConsumer(12345);

    auto const started = std::chrono::steady_clock::now();
    node.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    // Checked after the node is destroyed, so neither the calls above nor the destructor may have
    // reported the loss a second time. The timeout of 0ms looks at the recorded count without
    // waiting.
    EXPECT_TRUE(recorder.waitFor([](Recorder const& r) { return r.losses() == 1; }, 0ms)) << "told once";

    // Once the daemon is back a new node is published and read.
    stack.startPipeWire();
    // Reading starts again with a newly built node; the old one is not expected to reconnect.
    VideoSourceNode again(nodeOptions(), recorder.callbacks());
    Pusher pusher(again);
    GstFrames const frames = test_support::readFrames("vz-test-camera", 2);
    EXPECT_EQ(frames.exitStatus, 0) << frames.log;
    EXPECT_EQ(frames.frames.size(), 2u);
}

TEST_F(VideoSourceNodeDaemon, NoCallbackRunsOnceTheNodeIsGone)
{
    // Both are atomic because callbacks may run on another thread than the test's. They are
    // declared before the node because the callbacks below refer to them.
    std::atomic<bool> gone{false};
    std::atomic<int> late{0};
    VideoSourceNode::Callbacks callbacks = recorder.callbacks();
    auto const check = [&] {
        if (gone)
            ++late;
    };
    VideoSourceNode::Callbacks watched;
    // Each wrapper owns a copy of the recorder's callback and runs the check first, so the wait
    // for streaming below works as usual while late calls are counted.
    watched.formatChosen = [&, inner = callbacks.formatChosen](FrameSize size) { check(), inner(size); };
    watched.streamingChanged = [&, inner = callbacks.streamingChanged](bool on) { check(), inner(on); };
    watched.consumersChanged = [&, inner = callbacks.consumersChanged](std::vector<int> pids) {
        check(), inner(std::move(pids));
    };

    auto node = std::make_unique<VideoSourceNode>(nodeOptions(), watched);
    GstReader reader("vz-test-camera", 0);
    {
        // The scope ends the Pusher before the node is destroyed, so its thread cannot push into a
        // node that is being torn down.
        Pusher pusher(*node);
        ASSERT_TRUE(recorder.waitFor([](Recorder const& r) { return r.lastStreaming(); }));
    }
    // The reader leaves while the node is torn down: its link's removal races the destructor.
    ::kill(reader.pid(), SIGKILL);
    node.reset();
    // Set only once the destructor has returned, since callbacks during the teardown are allowed.
    // The pause that follows gives a callback still under way on another thread time to arrive and
    // be counted.
    gone = true;
    reader.stop();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(late, 0);
}

} // namespace
