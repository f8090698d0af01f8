#pragma once

// A private PipeWire session for one test, and a real client that reads a video node back through GStreamer.
//
//     test_support::PipeWireStack stack;                       // dbus-daemon, pipewire, wireplumber
//     platform::pipewire::VideoSourceNode node(...);           // finds the daemon through the environment
//     test_support::GstReader reader("my-node", 3);            // timeout 20 gst-launch-1.0 pipewiresrc ...
//     ... push frames until reader.wait(...) ...
//     test_support::GstFrames frames = reader.stop();
//
// Nothing is skipped: a missing program or a daemon that does not come up throws std::runtime_error with the
// reason (and the daemon's output), which fails the test. Meant for tests run by tests/support/run-test.sh, whose
// fresh home folder holds the runtime folder and wireplumber's state. The daemons end with the thread that made the
// stack (so that a crashed test leaves none behind): make it on the test's own thread.

#include <QImage>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

class PipeWireStack
{
public:
    // Makes a fresh runtime folder (mode 0700) under $HOME, points XDG_RUNTIME_DIR, PIPEWIRE_RUNTIME_DIR and
    // DBUS_SESSION_BUS_ADDRESS at it for this process and the processes it starts, and starts dbus-daemon, then
    // pipewire (ready when "pw-cli info 0" answers), then wireplumber (ready when it has made its "default"
    // metadata). Throws std::runtime_error when a step fails; what was started is stopped again.
    PipeWireStack();
    // Stops the three (SIGTERM, SIGKILL after 5 s; each one reaped), restores the environment and removes the
    // folder.
    ~PipeWireStack();
    PipeWireStack(PipeWireStack const&) = delete;
    PipeWireStack& operator=(PipeWireStack const&) = delete;

    std::string const& runtimeDir() const;
    // Stops the pipewire daemon alone (wireplumber, which depends on it, goes with it), as when the user's
    // session ends under a running client.
    void stopPipeWire();
    // Starts pipewire and wireplumber again after stopPipeWire(), on the same runtime folder and session bus, as
    // when the daemon restarts under a running client; returns once both are ready (as the constructor waits).
    // Throws std::runtime_error when pipewire still runs or a step fails.
    void startPipeWire();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// What a reader wrote: the frames, converted to RGB by videoconvert, at the size the stream negotiated.
struct GstFrames
{
    int width = 0;
    int height = 0;
    // The negotiated frame rate, numerator / denominator; 0 / 0 when its caps named none.
    int rateNumerator = 0;
    int rateDenominator = 0;
    std::vector<QImage> frames; // QImage::Format_RGB888, oldest first
    // The exit status of the timeout wrapper: 0 when gst-launch-1.0 read all its frames, 124 when it was still
    // waiting after 20 s; -1 when the reader was stopped by stop().
    int exitStatus = -1;
    // gst-launch-1.0's output, for failure messages.
    std::string log;
};

// One run of "timeout 20 gst-launch-1.0 -v -f pipewiresrc target-object=<node> num-buffers=<frames> ! videoconvert
// ! video/x-raw,format=RGB[,width=W,height=H] ! multifilesink location=<folder>/frame-%08d.rgb" in the background
// (-v so that the negotiated size can be read from its output, -f so that a crash ends it). A width and height of
// 0 ask for no size; 0 frames reads until stopped (or the 20 s are up), keeping only the last two frames.
class GstReader
{
public:
    GstReader(std::string const& nodeName, int frames, int width = 0, int height = 0);
    // Stops it when it still runs.
    ~GstReader();
    GstReader(GstReader const&) = delete;
    GstReader& operator=(GstReader const&) = delete;

    // The process identifier of gst-launch-1.0 itself (not of its timeout wrapper), which is what the PipeWire
    // daemon sees as the client's; 0 when it did not appear within 5 s.
    int pid();
    // Waits for it to end on its own; false when it still runs after timeoutMs.
    bool wait(int timeoutMs);
    bool running();
    // How many frames it has received so far.
    int framesReceived() const;
    // Ends it when it still runs (SIGTERM to the wrapper, which passes it on), reaps it and reads its frames.
    GstFrames stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Reads `frames` frames from the node in one go (the reader above, waited for until it ends).
GstFrames readFrames(std::string const& nodeName, int frames, int width = 0, int height = 0);

} // namespace test_support
