/*
 * Keeps one connection to the sound server and a copy of its sinks, sources and defaults, which
 * callers read without asking the server. Under the main loop's lock, connect() makes the context;
 * once that is ready, three queries fill `current`, and publish() copies it to `published` when
 * the last has answered. Later subscription events ask for the affected part again. A failed or
 * silent connection goes through lost(), which publishes an empty state and arms a timer for the
 * next attempt. Changes are told to the listener from a separate dispatcher thread.
 */
#include "platform/audio/connection.h"

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::audio::detail {

namespace {

constexpr pa_usec_t kRetryDelayUs = 1000 * 1000;
// A server that takes the connection but never answers (stopped, or hung) is given up on after this long, and
// tried again like one that is not there.
constexpr pa_usec_t kConnectLimitUs = 5000 * 1000;

// Compares position by position, so the same sinks in another order count as a change.
bool sameSinks(std::vector<SinkInfo> const& a, std::vector<SinkInfo> const& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].description != b[i].description)
            return false;
    return true;
}

bool sameSources(std::vector<DeviceInfo> const& a, std::vector<DeviceInfo> const& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].description != b[i].description)
            return false;
    return true;
}

std::string text(char const* value)
{
    // The library may leave a text null, and building a std::string from null is undefined.
    return value ? std::string(value) : std::string();
}

} // namespace

struct Connection::Impl
{
    enum class QueryKind
    {
        Server,
        Sinks,
        Sources
    };

    // One question to the server in flight; owned by `queries` so that those a dying context cancels (their
    // callbacks never come) are freed with the context.
    struct Query
    {
        Impl* d = nullptr;
        QueryKind kind = QueryKind::Server;
        // True for the three questions asked when the context becomes ready; nothing is published
        // until all of them are answered.
        bool initial = false;
        // Entries gather here one callback at a time and replace the list in `current` only when
        // it is complete, so answers to overlapping questions do not mix.
        std::vector<SinkInfo> sinks;
        std::vector<DeviceInfo> sources;
    };

    // Main loop side, under the main loop's lock.
    pa_threaded_mainloop* loop = nullptr;
    pa_mainloop_api* api = nullptr;
    pa_context* context = nullptr;
    bool contextReady = false;
    int initialPending = 0;
    pa_time_event* retryTimer = nullptr;
    pa_time_event* connectTimer = nullptr;
    bool shuttingDown = false;
    std::list<std::unique_ptr<Query>> queries;
    // The main loop's working copy. While the first answers come in it is only partly filled,
    // which is why callers read `published` instead.
    ServerState current;

    // What callers read.
    mutable std::mutex stateMutex;
    std::condition_variable settledChanged;
    // True from the end of an attempt, whether it succeeded or not, until connect() begins the
    // next one.
    bool settled = false;
    // The attempt under way, and the last one a caller stopped waiting for: later callers do not wait for it again.
    unsigned attempt = 0;
    unsigned gaveUpOn = 0;
    ServerState published;

    // The listener runs on a thread of its own, so that it may call back into the layer (and take as long as it
    // likes) without holding up the main loop.
    std::thread dispatcher;
    std::mutex dispatchMutex;
    std::condition_variable dispatchWake;
    // Changes that have not been told yet. They are flags, not a queue: several changes during a
    // slow listener call become one later call.
    bool pendingDevices = false;
    bool pendingDefault = false;
    bool stopDispatch = false;
    // Held while the listener runs, and by setListener, so that a replaced listener is never running afterwards.
    std::recursive_mutex callMutex;
    std::function<void(bool, bool)> listener;

    void connect()
    {
        {
            // A new number makes waitSettled() wait again, even for callers who gave up on the
            // attempt before.
            std::lock_guard<std::mutex> lock(stateMutex);
            settled = false;
            ++attempt;
        }
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Vezmora");
        context = pa_context_new_with_proplist(api, "Vezmora", properties);
        pa_proplist_free(properties);
        if (!context) {
            lost();
            return;
        }
        // Set before connecting, because the state can already change inside pa_context_connect().
        pa_context_set_state_callback(context, &Impl::onState, this);
        pa_context_set_subscribe_callback(context, &Impl::onEvent, this);
        // Never start a server of our own: the user's session owns it.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            lost();
            return;
        }
        timeval when;
        pa_timeval_add(pa_gettimeofday(&when), kConnectLimitUs);
        // Against a server that stays silent, this limit and the retry delay add up: 5 s, then 1
        // s, so a new attempt about every 6 s.
        connectTimer = api->time_new(api, &when, &Impl::onConnectLimit, this);
    }

    void stopConnectTimer()
    {
        // May be called with no timer set; clearing the pointer keeps a second call from freeing
        // it twice.
        if (connectTimer) {
            api->time_free(connectTimer);
            connectTimer = nullptr;
        }
    }

    static void onConnectLimit(pa_mainloop_api*, pa_time_event*, timeval const*, void* userdata)
    {
        auto* d = static_cast<Impl*>(userdata);
        d->stopConnectTimer();
        // The context may have gone, or become ready, in the meantime; then there is nothing to
        // give up.
        if (d->context && !d->contextReady)
            d->lost();
    }

    // The context failed, ended or could not be made: forget the server and try again in a second.
    void lost()
    {
        stopConnectTimer();
        if (context) {
            // The callbacks come off first: disconnecting ends the context, and onState() would
            // otherwise call lost() again from inside this one.
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_set_subscribe_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        contextReady = false;
        initialPending = 0;
        // Only after the disconnect, since until then a pending operation still holds a raw
        // pointer to its query.
        queries.clear();
        current = ServerState();
        // contextReady is already false, so this publishes an empty, unconnected state and
        // releases the callers in waitSettled(). The listener hears of it if there was anything to
        // lose.
        publish(true);
        // A retry already armed is kept, so a second call for the same failure does not start a
        // second timer.
        if (shuttingDown || retryTimer)
            return;
        timeval when;
        pa_timeval_add(pa_gettimeofday(&when), kRetryDelayUs);
        retryTimer = api->time_new(api, &when, &Impl::onRetry, this);
    }

    static void onRetry(pa_mainloop_api* api, pa_time_event* event, timeval const*, void* userdata)
    {
        auto* d = static_cast<Impl*>(userdata);
        api->time_free(event);
        // Cleared before connect(), which may fail at once: lost() arms no new timer while this
        // pointer is set, and the retries would end.
        d->retryTimer = nullptr;
        if (!d->shuttingDown && !d->context)
            d->connect();
    }

    static void onState(pa_context* context, void* userdata)
    {
        auto* d = static_cast<Impl*>(userdata);
        if (context != d->context)
            return;
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            d->stopConnectTimer();
            d->contextReady = true;
            // Subscribed before the first questions are asked, so a change that comes after an
            // answer still raises an event and is asked about.
            pa_operation_unref(pa_context_subscribe(context,
                                                    static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK |
                                                                                        PA_SUBSCRIPTION_MASK_SOURCE |
                                                                                        PA_SUBSCRIPTION_MASK_SERVER),
                                                    nullptr, nullptr));
            // One for each question below; finish() counts them down.
            d->initialPending = 3;
            d->ask(QueryKind::Server, true);
            d->ask(QueryKind::Sinks, true);
            d->ask(QueryKind::Sources, true);
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            d->lost();
            break;
        default:
            break;
        }
    }

    static void onEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t, void* userdata)
    {
        auto* d = static_cast<Impl*>(userdata);
        if (context != d->context || !d->contextReady)
            return;
        // The event only says which kind of object changed. The whole list is asked for again, so
        // additions, removals and changes need no separate handling.
        switch (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) {
        case PA_SUBSCRIPTION_EVENT_SINK:
            d->ask(QueryKind::Sinks, false);
            break;
        case PA_SUBSCRIPTION_EVENT_SOURCE:
            d->ask(QueryKind::Sources, false);
            break;
        case PA_SUBSCRIPTION_EVENT_SERVER:
            d->ask(QueryKind::Server, false);
            break;
        default:
            break;
        }
    }

    // Sends one question without waiting. The callback gets the raw query pointer, which stays
    // valid when the owner moves into `queries`, as only the unique_ptr moves.
    void ask(QueryKind kind, bool initial)
    {
        auto query = std::make_unique<Query>();
        query->d = this;
        query->kind = kind;
        query->initial = initial;
        pa_operation* operation = nullptr;
        switch (kind) {
        case QueryKind::Server:
            operation = pa_context_get_server_info(context, &Impl::onServerInfo, query.get());
            break;
        case QueryKind::Sinks:
            operation = pa_context_get_sink_info_list(context, &Impl::onSinkInfo, query.get());
            break;
        case QueryKind::Sources:
            operation = pa_context_get_source_info_list(context, &Impl::onSourceInfo, query.get());
            break;
        }
        if (!operation) {
            // The context is going; its state callback follows.
            return;
        }
        // Gives up only our reference; the request itself goes on.
        pa_operation_unref(operation);
        queries.push_back(std::move(query));
    }

    void finish(Query* query)
    {
        // The server's answer needs no move here, because onServerInfo() writes it straight into
        // `current`.
        switch (query->kind) {
        case QueryKind::Server:
            break;
        case QueryKind::Sinks:
            current.sinks = std::move(query->sinks);
            break;
        case QueryKind::Sources:
            current.sources = std::move(query->sources);
            break;
        }
        // Copied out because the next line frees the query; `query` must not be used after it.
        bool const initial = query->initial;
        queries.remove_if([query](std::unique_ptr<Query> const& held) { return held.get() == query; });
        if (initial && initialPending > 0)
            --initialPending;
        // At the start the count goes 3, 2, 1, 0, and only the last answer publishes. Afterwards
        // it stays at 0, so each answer publishes on its own.
        if (initialPending == 0)
            publish(false);
    }

    static void onServerInfo(pa_context*, pa_server_info const* info, void* userdata)
    {
        auto* query = static_cast<Query*>(userdata);
        Impl* d = query->d;
        // A failed question brings no info. The defaults then stay as they were, but the query
        // still has to finish, or the initial count would never reach 0.
        if (info) {
            d->current.defaultSink = text(info->default_sink_name);
            d->current.defaultSource = text(info->default_source_name);
        }
        d->finish(query);
    }

    static void onSinkInfo(pa_context*, pa_sink_info const* info, int eol, void* userdata)
    {
        auto* query = static_cast<Query*>(userdata);
        // The callback runs once per sink with eol 0, then once more with another eol to end the
        // list; that last call carries no sink.
        if (eol == 0 && info) {
            query->sinks.push_back({text(info->name), text(info->description), text(info->monitor_source_name)});
            return;
        }
        query->d->finish(query);
    }

    static void onSourceInfo(pa_context*, pa_source_info const* info, int eol, void* userdata)
    {
        auto* query = static_cast<Query*>(userdata);
        if (eol == 0 && info) {
            // Monitors of sinks are sources to the server as well; those that belong to a sink are
            // left out of the list.
            if (info->monitor_of_sink == PA_INVALID_INDEX)
                query->sources.push_back({text(info->name), text(info->description)});
            return;
        }
        query->d->finish(query);
    }

    // Hands the main loop's copy to the callers and tells the listener what changed. `settledNow`: the attempt
    // has ended even though the lists may be empty (no server).
    void publish(bool settledNow)
    {
        bool devicesChanged = false;
        bool defaultChanged = false;
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            // Compared before `published` is overwritten, since the old state is needed to tell
            // what changed.
            devicesChanged =
                !sameSinks(published.sinks, current.sinks) || !sameSources(published.sources, current.sources);
            defaultChanged = published.defaultSink != current.defaultSink;
            published = current;
            // `connected` is worked out here: being ready is not enough, the first three answers
            // must be in too.
            published.connected = contextReady && initialPending == 0;
            if (settledNow || published.connected)
                settled = true;
        }
        settledChanged.notify_all();
        if (devicesChanged || defaultChanged) {
            {
                // Taken after stateMutex has been released, so the two are never held together.
                // Setting the flags under it keeps the dispatcher from missing them between its
                // check and its wait.
                std::lock_guard<std::mutex> lock(dispatchMutex);
                pendingDevices = pendingDevices || devicesChanged;
                pendingDefault = pendingDefault || defaultChanged;
            }
            dispatchWake.notify_one();
        }
    }

    void dispatch()
    {
        std::unique_lock<std::mutex> lock(dispatchMutex);
        for (;;) {
            dispatchWake.wait(lock, [this] { return stopDispatch || pendingDevices || pendingDefault; });
            if (stopDispatch)
                return;
            // Takes and clears the flags before unlocking; a change that arrives while the
            // listener runs sets them anew and brings another call.
            bool const devices = std::exchange(pendingDevices, false);
            bool const defaultSink = std::exchange(pendingDefault, false);
            lock.unlock();
            {
                std::lock_guard<std::recursive_mutex> call(callMutex);
                // A copy, because the listener may replace itself through setListener(): the mutex
                // is recursive and lets it in, and the running function must outlive that.
                std::function<void(bool, bool)> const f = listener;
                if (f) {
                    try {
                        f(devices, defaultSink);
                    } catch (...) {
                        // A listener's failure is its own; the layer goes on telling the next change.
                    }
                }
            }
            lock.lock();
        }
    }
};

Connection& Connection::instance()
{
    static Connection connection;
    return connection;
}

Connection::Connection() : d(new Impl)
{
    d->dispatcher = std::thread([this] { d->dispatch(); });
    d->loop = pa_threaded_mainloop_new();
    d->api = pa_threaded_mainloop_get_api(d->loop);
    pa_threaded_mainloop_set_name(d->loop, "vz-pulse");
    // The lock is taken before the loop starts, so its thread handles no event until connect() has
    // set everything up.
    MainloopLock lock(d->loop);
    pa_threaded_mainloop_start(d->loop);
    d->connect();
}

Connection::~Connection()
{
    {
        // The dispatcher ends first, so no listener call runs during the rest. join() waits for a
        // call in progress, so the listener must not wait for this destructor.
        std::lock_guard<std::mutex> lock(d->dispatchMutex);
        d->stopDispatch = true;
    }
    d->dispatchWake.notify_one();
    d->dispatcher.join();
    {
        MainloopLock lock(d->loop);
        // Keeps lost() and onRetry() from starting another attempt.
        d->shuttingDown = true;
        d->stopConnectTimer();
        if (d->retryTimer) {
            d->api->time_free(d->retryTimer);
            d->retryTimer = nullptr;
        }
        if (d->context) {
            pa_context_set_state_callback(d->context, nullptr, nullptr);
            pa_context_set_subscribe_callback(d->context, nullptr, nullptr);
            pa_context_disconnect(d->context);
            pa_context_unref(d->context);
            d->context = nullptr;
        }
        d->queries.clear();
    }
    // Called with the lock released: stopping waits for the loop's thread, which may need the lock
    // to finish.
    pa_threaded_mainloop_stop(d->loop);
    pa_threaded_mainloop_free(d->loop);
    delete d;
}

void Connection::waitSettled(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(d->stateMutex);
    // If one caller waited its full limit on attempt 1, the next returns at once; when a retry
    // begins attempt 2, callers wait again.
    if (!d->settled && d->gaveUpOn == d->attempt)
        return;
    if (!d->settledChanged.wait_for(lock, limit, [this] { return d->settled; }))
        d->gaveUpOn = d->attempt;
}

ServerState Connection::state() const
{
    std::lock_guard<std::mutex> lock(d->stateMutex);
    return d->published;
}

pa_threaded_mainloop* Connection::mainloop() const
{
    return d->loop;
}

pa_context* Connection::readyContext() const
{
    // To be called with the main loop locked, and the pointer used only under that same lock, as
    // lost() may release the context afterwards. It is returned as soon as the context is ready,
    // possibly before the first lists are in.
    return d->contextReady ? d->context : nullptr;
}

void Connection::setListener(std::function<void(bool, bool)> listener)
{
    // Waits for a listener call running on the dispatcher to end, so afterwards the old listener's
    // data may go. A caller must not hold a lock that the listener needs.
    std::lock_guard<std::recursive_mutex> call(d->callMutex);
    d->listener = std::move(listener);
}

} // namespace platform::audio::detail
