#include "platform/pipewire/stream_connection.h"

#include "platform/pipewire/daemon_socket.h"

#include <pipewire/pipewire.h>
#include <spa/utils/result.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace platform::pipewire {

namespace {

void initialiseLibrary()
{
    // pw_init may be called more than once, but not from two threads at a time.
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

} // namespace

struct StreamConnection::Impl
{
    Setup setup;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    spa_hook coreListener{};
    pw_stream* stream = nullptr;
    spa_hook ownListener{};
    spa_hook ownerListener{};
    bool started = false;
    bool ownMade = false;

    // The loop's lock.
    bool closing = false;
    bool connected = false;
    std::uint32_t nodeId = SPA_ID_INVALID;
    std::string streamError;
    // Also read without it.
    std::atomic<bool> registered{false};
    std::atomic<bool> lost{false};

    void open()
    {
        // No context without a daemon to talk to. Besides sparing a thread loop and a context per attempt while the
        // session has no PipeWire, this keeps clear of the client library's stop of a context's data loop, which
        // has been seen to wait for ever for its thread when the context was made just before.
        DaemonSocket const daemon = probeDaemonSocket();
        if (!daemon.reachable)
            throw std::runtime_error("No PipeWire daemon: " + daemon.reason);
        initialiseLibrary();
        loop = pw_thread_loop_new(setup.threadName.c_str(), nullptr);
        if (!loop)
            throw std::runtime_error("Cannot create the PipeWire thread loop");
        context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
        if (!context)
            throw std::runtime_error("Cannot create the PipeWire context");
        core = pw_context_connect(context, nullptr, 0);
        if (!core)
            throw std::runtime_error(std::string("Cannot connect to the PipeWire daemon: ") + std::strerror(errno));
        static pw_core_events const coreEvents = [] {
            pw_core_events events{};
            events.version = PW_VERSION_CORE_EVENTS;
            events.error = &Impl::onCoreError;
            return events;
        }();
        pw_core_add_listener(core, &coreListener, &coreEvents, this);
        connected = true;
        if (setup.connected) {
            ownMade = true;
            setup.connected(core);
        }

        pw_properties* const properties = setup.properties;
        setup.properties = nullptr;
        stream = pw_stream_new(core, setup.streamName.c_str(), properties);
        if (!stream)
            throw std::runtime_error(std::string("Cannot create the PipeWire stream: ") + std::strerror(errno));
        // Ours first: the owner's events find the node id and the loss already noted.
        static pw_stream_events const streamEvents = [] {
            pw_stream_events events{};
            events.version = PW_VERSION_STREAM_EVENTS;
            events.state_changed = &Impl::onStateChanged;
            return events;
        }();
        pw_stream_add_listener(stream, &ownListener, &streamEvents, this);
        if (setup.events)
            pw_stream_add_listener(stream, &ownerListener, setup.events, setup.data);
        int const result = pw_stream_connect(stream, setup.output ? PW_DIRECTION_OUTPUT : PW_DIRECTION_INPUT, PW_ID_ANY,
                                             static_cast<pw_stream_flags>(setup.flags), setup.params, setup.paramCount);
        if (result < 0)
            throw std::runtime_error(std::string("Cannot connect the PipeWire stream: ") + spa_strerror(result));
    }

    void close()
    {
        if (setup.properties) {
            pw_properties_free(setup.properties);
            setup.properties = nullptr;
        }
        if (!loop)
            return;
        // From here on no event reaches the owner: each runs on the loop's thread with this lock held, and checks
        // the flag first.
        pw_thread_loop_lock(loop);
        closing = true;
        pw_thread_loop_unlock(loop);
        pw_thread_loop_stop(loop);
        if (stream) {
            // Disconnecting takes the stream off the data thread before its listeners go.
            pw_stream_disconnect(stream);
            spa_hook_remove(&ownerListener);
            spa_hook_remove(&ownListener);
            pw_stream_destroy(stream);
            stream = nullptr;
        }
        if (ownMade && setup.releaseOwn)
            setup.releaseOwn();
        if (core) {
            spa_hook_remove(&coreListener);
            pw_core_disconnect(core);
            core = nullptr;
        }
        if (context) {
            pw_context_destroy(context);
            context = nullptr;
        }
        pw_thread_loop_destroy(loop);
        loop = nullptr;
    }

    // The daemon went away or turned the stream down: whoever waits for the node is woken, and the owner told.
    void lose()
    {
        if (!connected)
            return;
        connected = false;
        lost = true;
        pw_thread_loop_signal(loop, false);
        if (!closing && setup.lost)
            setup.lost();
    }

    static void onCoreError(void* data, std::uint32_t id, int, int res, char const*)
    {
        auto* self = static_cast<Impl*>(data);
        // A broken connection to the daemon comes as an error on the core itself.
        if (id == PW_ID_CORE && res == -EPIPE)
            self->lose();
    }

    static void onStateChanged(void* data, pw_stream_state, pw_stream_state state, char const* error)
    {
        auto* self = static_cast<Impl*>(data);
        if (self->closing)
            return;
        if (self->nodeId == SPA_ID_INVALID) {
            self->nodeId = pw_stream_get_node_id(self->stream);
            if (self->nodeId != SPA_ID_INVALID) {
                self->registered = true;
                pw_thread_loop_signal(self->loop, false);
            }
        }
        if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
            if (error)
                self->streamError = error;
            self->lose();
        }
    }
};

StreamConnection::StreamConnection(Setup setup) : d(std::make_unique<Impl>())
{
    d->setup = std::move(setup);
    try {
        d->open();
    } catch (...) {
        d->close();
        throw;
    }
}

StreamConnection::~StreamConnection()
{
    close();
}

void StreamConnection::start()
{
    if (d->started || !d->loop)
        return;
    if (pw_thread_loop_start(d->loop) < 0)
        throw std::runtime_error("Cannot start the PipeWire thread loop");
    d->started = true;
}

void StreamConnection::waitUntilRegistered(std::chrono::seconds timeout)
{
    pw_thread_loop_lock(d->loop);
    timespec deadline{};
    pw_thread_loop_get_time(d->loop, &deadline, static_cast<std::int64_t>(timeout.count()) * SPA_NSEC_PER_SEC);
    bool timedOut = false;
    while (d->connected && d->nodeId == SPA_ID_INVALID && !timedOut)
        timedOut = pw_thread_loop_timed_wait_full(d->loop, &deadline) == -ETIMEDOUT;
    bool const connected = d->connected;
    bool const registered = d->nodeId != SPA_ID_INVALID;
    std::string const error = d->streamError;
    pw_thread_loop_unlock(d->loop);
    if (!connected)
        throw std::runtime_error("The PipeWire daemon refused the " + d->setup.what +
                                 (error.empty() ? std::string() : ": " + error));
    if (!registered)
        throw std::runtime_error("The PipeWire daemon did not register the " + d->setup.what);
}

void StreamConnection::close()
{
    d->close();
}

pw_thread_loop* StreamConnection::loop() const
{
    return d->loop;
}

pw_stream* StreamConnection::stream() const
{
    return d->stream;
}

pw_core* StreamConnection::core() const
{
    return d->core;
}

bool StreamConnection::isClosing() const
{
    return d->closing;
}

bool StreamConnection::isConnected() const
{
    return d->connected;
}

std::uint32_t StreamConnection::nodeId() const
{
    return d->nodeId;
}

bool StreamConnection::isRegistered() const
{
    return d->registered.load();
}

bool StreamConnection::isLost() const
{
    return d->lost.load();
}

} // namespace platform::pipewire
