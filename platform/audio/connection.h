#pragma once

// The one connection of the process to the sound server, on a pa_threaded_mainloop of its own. It keeps a copy of
// the server's sinks, sources and defaults, kept up to date by the server's change events, so that the device
// calls answer from memory. When the server goes away (or was never there) it tries again every second.
//
// Locks: the main loop's lock guards every libpulse object; the connection's own state lock guards the copy and is
// taken inside the main loop's lock, never the other way round.

#include "platform/audio/devices.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace platform::audio::detail {

struct SinkInfo
{
    std::string name;
    std::string description;
    std::string monitorSource;
};

struct ServerState
{
    bool connected = false;
    std::vector<SinkInfo> sinks;
    std::vector<DeviceInfo> sources; // without the monitors of sinks
    std::string defaultSink;
    std::string defaultSource;
};

class Connection
{
public:
    // Started on first use; ended when the process exits.
    static Connection& instance();

    // Waits, for at most `limit`, until the current attempt to reach the server has either failed or brought the
    // server's lists in; once a caller has waited the limit out, later ones do not wait for the same attempt. Never
    // call it with the main loop's lock held.
    void waitSettled(std::chrono::milliseconds limit = std::chrono::milliseconds(2000));
    ServerState state() const;

    pa_threaded_mainloop* mainloop() const;
    // The context when it is ready, else nullptr; call it with the main loop's lock held.
    pa_context* readyContext() const;

    void setListener(std::function<void(bool, bool)> listener);

    ~Connection();
    Connection(Connection const&) = delete;
    Connection& operator=(Connection const&) = delete;

private:
    Connection();
    struct Impl;
    Impl* d;
};

// Holds the main loop's lock for a scope.
class MainloopLock
{
public:
    explicit MainloopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~MainloopLock() { pa_threaded_mainloop_unlock(m_loop); }
    MainloopLock(MainloopLock const&) = delete;
    MainloopLock& operator=(MainloopLock const&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

} // namespace platform::audio::detail
