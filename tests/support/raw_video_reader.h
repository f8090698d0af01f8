#pragma once

// A camera client of the test's own, in-process: a plain PipeWire stream consumer (libpipewire, no GStreamer) linked
// to a video node by name, which keeps the frames it receives with the time each arrived. Where GstReader tells what
// an application sees, this tells when: the time from the reader's start to a frame it wanted.
//
//     test_support::PipeWireStack stack;
//     test_support::RawVideoReader reader("my-node", 640, 480, [](QImage const& frame) { return isLive(frame); });
//     ASSERT_TRUE(reader.waitForWanted(2000));
//     auto const delay = reader.wantedDelay();
//
// Threads: the reader runs a PipeWire thread loop of its own, which receives the frames and runs the predicate; the
// other calls may come from any thread. The destructor disconnects and stops the loop; nothing runs after it.

#include <QImage>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// How a RawVideoReader reads, besides the node and the size.
struct RawVideoReaderOptions
{
    // Asked of every frame on the reader's thread before anything else, with the frame's pixels in the node's
    // buffer (BGRx rows of `stride` bytes, valid only during the call) and its arrival time: for a caller that
    // reads a little of each frame and would not have it copied.
    using FrameHook = std::function<void(std::uint8_t const* pixels, std::size_t stride, QSize size,
                                         std::chrono::steady_clock::time_point arrival)>;

    // node.name of the reader's own node (what pw-top and the daemon's profiler list it as).
    std::string readerName = "vz-test-raw-reader";
    FrameHook onFrame;
    // False: no copy of the frames is kept (lastFrame() stays null, `wanted` is not asked), for a hook alone.
    bool keepFrames = true;
};

// Frames per second of frames at these times (seconds, one per frame, in order): the slope of time over frame
// number fitted over all of them, which one late frame at either end moves far less than it moves the span from the
// first to the last. 0 for fewer than two frames.
double fittedFramesPerSecond(std::vector<double> const& seconds);

class RawVideoReader
{
public:
    using Clock = std::chrono::steady_clock;
    using Options = RawVideoReaderOptions;

    // Connects to the node named nodeName (the daemon of XDG_RUNTIME_DIR / PIPEWIRE_RUNTIME_DIR). A width and height
    // of 0 accept any size; otherwise only that size (BGRx or BGRA, any frame rate). wanted, when given, is asked of
    // every frame on the reader's thread: the first frame it accepts is remembered with its arrival time. Frames whose
    // presentation time (the node's buffer header, on the steady clock) lies before the reader's start are not
    // asked: a buffer sent to an earlier reader may come again. Throws
    // std::runtime_error when the stream cannot be made.
    RawVideoReader(std::string const& nodeName, int width = 0, int height = 0,
                   std::function<bool(QImage const&)> wanted = {}, Options options = Options());
    ~RawVideoReader();
    RawVideoReader(RawVideoReader const&) = delete;
    RawVideoReader& operator=(RawVideoReader const&) = delete;

    // When the stream was connected.
    Clock::time_point started() const;
    int framesReceived() const;
    // The newest frame (QImage::Format_RGB32), null before the first.
    QImage lastFrame() const;
    // The negotiated size, 0 x 0 before negotiation.
    QSize negotiatedSize() const;
    // The negotiated frame rate as numerator and denominator, {0, 0} before negotiation; the newest one after the
    // node's formats changed under the reader.
    std::pair<int, int> negotiatedRate() const;
    // When each frame arrived, oldest first.
    std::vector<Clock::time_point> arrivals() const;
    // Frames per second from frame `from` over `count` more frames, which must have arrived: the slope of arrival
    // time over frame number fitted over all of them, which a frame or two delayed by a busy machine, at either
    // end, moves far less than it moves the span from the first to the last. 0 when they have not all arrived.
    double rateOver(int from, int count) const;
    // The stream's error text, empty while there is none.
    std::string error() const;

    // Waits until at least `frames` frames arrived; false after timeoutMs.
    bool waitForFrames(int frames, int timeoutMs) const;
    // Waits until the negotiated rate is numerator / denominator; false after timeoutMs.
    bool waitForRate(int numerator, int denominator, int timeoutMs) const;
    // Waits until a frame was accepted by `wanted`; false after timeoutMs.
    bool waitForWanted(int timeoutMs) const;
    // From started() to the arrival of the first wanted frame; negative while there is none.
    std::chrono::milliseconds wantedDelay() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace test_support
