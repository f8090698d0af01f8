#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct pw_core;
struct pw_properties;
struct pw_stream;
struct pw_stream_events;
struct pw_thread_loop;
struct spa_pod;

namespace platform::pipewire {

// One PipeWire stream of this program with a connection to the user's daemon and a thread loop of its own: the
// set-up and the teardown that the camera node, the virtual microphone and a camera reader share. It follows what
// every stream needs to know of the daemon (whether the stream was registered as a node, and whether the daemon
// went away or turned the stream down); the stream's own events stay with its owner.
//
// Threads: the constructor, start() and close() run on the owner's thread. Once started, the stream's events (the
// owner's and this object's) and the loss of the daemon run on the loop's thread with the loop's lock held; a
// process callback of a stream flagged for real time runs on the context's data thread. The owner takes the loop's
// lock (pw_thread_loop_lock(loop())) to call into the stream from its other threads.
//
// Lock order: the loop's lock is the only lock here. close() takes it only to raise the closing flag; everything
// that writes to the daemon's socket (the stream's disconnection, the connection's end) runs once the loop thread
// has ended, without it.
class StreamConnection
{
public:
    struct Setup
    {
        // The loop thread's name.
        std::string threadName;
        std::string streamName;
        // What the stream is to a person, for the errors ("camera node").
        std::string what;
        // The stream's properties; taken, also when the constructor throws.
        pw_properties* properties = nullptr;
        // The owner's stream events, given `data`.
        pw_stream_events const* events = nullptr;
        void* data = nullptr;
        // The stream's direction (a source: true) and pw_stream_flags.
        bool output = true;
        std::uint32_t flags = 0;
        spa_pod const** params = nullptr;
        std::uint32_t paramCount = 0;
        // With the connection made and before the stream is: for objects of the owner's own on the connection (a
        // registry). Throwing fails the constructor.
        std::function<void(pw_core* core)> connected;
        // Lets go of those objects: called by close() after the stream went and before the connection goes, on
        // the closing thread with the loop thread ended; also when the constructor fails after `connected`.
        std::function<void()> releaseOwn;
        // The daemon went away (its connection broke) or turned the stream down (an error, or disconnected by
        // it), while not closing. Once, on the loop's thread with the loop's lock held.
        std::function<void()> lost;
    };

    // Probes the daemon's socket, makes the loop, the context and the connection, makes the stream and connects it.
    // The loop thread does not run yet, so none of it needs the loop's lock. Throws std::runtime_error with the
    // reason (no daemon, or a part that cannot be made); nothing is left then.
    explicit StreamConnection(Setup setup);
    // close().
    ~StreamConnection();
    StreamConnection(StreamConnection const&) = delete;
    StreamConnection& operator=(StreamConnection const&) = delete;

    // Starts the loop thread, from which the events come. Throws std::runtime_error.
    void start();
    // Once started: waits, with the loop's lock, until the daemon has registered the stream as a node. Throws
    // std::runtime_error when the daemon turned it down or did not register it within the timeout.
    void waitUntilRegistered(std::chrono::seconds timeout);

    // Ends the stream: raises the closing flag under the loop's lock (from then on the stream's events are to do
    // nothing; the owner's check isClosing()), ends the loop thread, disconnects and destroys the stream, calls
    // releaseOwn, then ends the connection, the context and the loop. No event runs after it returns. Later calls
    // do nothing.
    void close();

    pw_thread_loop* loop() const;
    pw_stream* stream() const;
    pw_core* core() const;

    // On the loop's thread, or with its lock held.
    bool isClosing() const;
    // False once the daemon was lost.
    bool isConnected() const;
    // SPA_ID_INVALID until registered.
    std::uint32_t nodeId() const;

    // Any thread, without the lock.
    bool isRegistered() const;
    bool isLost() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::pipewire
