#pragma once

#include "core/video/driver/i_driver.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace core::video::driver {

// The driver that feeds the camera extension. It owns one connection to the extension's sink stream, run by a link
// thread of its own that does all of the connection's socket I/O:
//  - push() only puts the frame into a one-place mailbox (the newest frame replaces one not yet sent) and wakes the
//    link thread; it never waits on the socket;
//  - the link thread blocks in poll() on the socket and a wake-up descriptor, with no time-out while nothing is
//    due; it writes the forced output size ('fore') only when {width, height, force} differs from what it last
//    wrote, enqueues the newest frame whenever the sink's queue is free (again when the extension reports the
//    previous frame consumed), and reads the client list ('clie') at every start, after every notification that it
//    changed and when clientsInfo() was called (the owner's poll), into a cache that clientsInfo() answers from;
//  - it writes the engine's output frame rate ('rate', read from the video core with each frame and when the core
//    is set) whenever it differs from what it last wrote on this connection, before the next frame, so that the
//    camera offers the rate its frames come at;
//  - after every start and every notification that 'hold' changed it reads the extension's word on another program
//    of the user that held the camera when this program connected, or asked for it while this program had it; it
//    logs each such event and tells the listener (driverCameraContested), keeping those that came before a listener
//    was set until one is;
//  - when the sink is lost (the link closed, the extension went or was restarted, a frame was refused as not
//    started) it tells the listener and starts the connection again every linkRetryInterval until the extension
//    answers, logging the loss and the return once each.
//
// Threads and locks: push() and setVideoCore() come from the frame-pushing thread, clientsInfo(), clients() and
// setListener() from the UI thread, the listener's calls from the link thread. Two mutexes, each held only for a
// few assignments and never across socket I/O: the state mutex (mailbox, forced flag, client cache, video core)
// and the listener mutex, held across a listener call so that setListener(nullptr) waits for a call in progress.
// Lock order: listener mutex, then state mutex (the listener may call clientsInfo()).
class ExtensionDriver : public IDriver
{
public:
    // Thrown by the constructor when the connection to the extension cannot be started.
    class ExtensionDriverException
    {
    };

    // How long the link thread waits between attempts to start the connection while the extension is away.
    static constexpr std::chrono::milliseconds linkRetryInterval{250};

    // Starts the connection to the extension's device on the calling thread, then the link thread. Throws
    // ExtensionDriverException when that first start fails. logFailure false leaves the failure unlogged, for the
    // repeated attempts that would otherwise log the same line every second.
    explicit ExtensionDriver(bool logFailure = true);
    // Stops the link thread, which stops the sink.
    ~ExtensionDriver() override;

    ExtensionDriver(ExtensionDriver const&) = delete;
    ExtensionDriver& operator=(ExtensionDriver const&) = delete;

    void setVideoCore(ICore* core) override;
    void setListener(IDriverListener* listener) override;
    // Written ('name') on every connection and whenever it changes, before the next frame; empty writes nothing.
    // A name the extension refuses is not asked again until it changes.
    void setCameraName(std::string const& name) override;
    // Always empty: the extension's clients are known only through clientsInfo().
    std::vector<int> clients() override;
    // The client list as last read from the extension, without I/O; empty while the extension is away. Also asks
    // the link thread to read the list again (the poll's fallback for a change the extension did not tell of);
    // a change it finds reaches the listener.
    std::vector<ClientInfo> clientsInfo() override;
    // Hands the frame to the link thread (the one waiting before it is dropped) and returns. The forced flag is
    // read from the video core here, with the frame.
    void push(std::shared_ptr<media::ImageSample> const& sample) override;

    // Whether the sink is started on a live link now.
    bool isLinked() const;
    // Frames enqueued into the sink so far, over every connection.
    std::uint64_t sentFrames() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::driver
