/*
 * Serves the client library's main-loop interface on top of poll(). The interface's functions only
 * record what the library asks for in three event lists; iterate() acts on it, running deferred
 * events, then waiting with the mutex released, then running due timers and ready descriptors
 * through dispatch(). Freeing an event only marks it dead, and sweep() takes it out between those
 * steps, so pointers and indices held by a running pass stay valid. A change made by another
 * thread during the wait reaches the loop through an eventfd.
 */
#include "platform/audio/capture_loop.h"

#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

// The library declares its event types and leaves them to the loop that serves its interface.
struct pa_io_event
{
    platform::audio::CaptureLoopEvents* loop;
    int fd;
    pa_io_event_flags_t events;
    pa_io_event_cb_t callback;
    void* userdata;
    pa_io_event_destroy_cb_t destroy = nullptr;
    // Set by ioFree(). The object itself lives on until sweep(), because m_polled may still point
    // to it.
    bool dead = false;
};

// Fires once per arming: dispatch() clears `enabled` before the callback, and timeRestart() has to
// set it again.
struct pa_time_event
{
    platform::audio::CaptureLoopEvents* loop;
    bool enabled;
    timeval when;
    pa_time_event_cb_t callback;
    void* userdata;
    pa_time_event_destroy_cb_t destroy = nullptr;
    bool dead = false;
};

// Runs once per pass for as long as it stays enabled; while one is enabled, the pass does not wait
// at all.
struct pa_defer_event
{
    platform::audio::CaptureLoopEvents* loop;
    bool enabled;
    pa_defer_event_cb_t callback;
    void* userdata;
    pa_defer_event_destroy_cb_t destroy = nullptr;
    bool dead = false;
};

namespace platform::audio {

namespace {

short toPoll(pa_io_event_flags_t events)
{
    return short((events & PA_IO_EVENT_INPUT ? POLLIN : 0) | (events & PA_IO_EVENT_OUTPUT ? POLLOUT : 0) |
                 (events & PA_IO_EVENT_HANGUP ? POLLHUP : 0) | (events & PA_IO_EVENT_ERROR ? POLLERR : 0));
}

pa_io_event_flags_t fromPoll(short revents)
{
    return pa_io_event_flags_t(
        (revents & POLLIN ? PA_IO_EVENT_INPUT : 0) | (revents & POLLOUT ? PA_IO_EVENT_OUTPUT : 0) |
        (revents & POLLHUP ? PA_IO_EVENT_HANGUP : 0) | (revents & POLLERR ? PA_IO_EVENT_ERROR : 0));
}

// The library's timers are in wall-clock time (it keeps the monotonic clock for its own loop).
std::int64_t microseconds(timeval const& time)
{
    return std::int64_t(time.tv_sec) * 1000000 + std::int64_t(time.tv_usec);
}

std::int64_t wallClockNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 1000000 + std::int64_t(now.tv_nsec) / 1000;
}

timespec toTimespec(std::chrono::nanoseconds span)
{
    // A negative span becomes zero, since ppoll() rejects negative times. 1,500,000,000 ns gives 1
    // s and 500,000,000 ns.
    auto const ns = std::max<std::int64_t>(0, span.count());
    return timespec{time_t(ns / 1000000000), long(ns % 1000000000)};
}

template <typename Event> CaptureLoopEvents* loopOf(Event* event)
{
    return event->loop;
}

CaptureLoopEvents* loopOf(pa_mainloop_api* api)
{
    return static_cast<CaptureLoopEvents*>(api->userdata);
}

// Moves the events to free (the dead ones, or all) out of the list to `taken`, keeping the order of the rest.
template <typename Event>
void takeFreed(std::vector<std::unique_ptr<Event>>& list, bool all, std::vector<std::unique_ptr<Event>>& taken)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (all || list[i]->dead) {
            taken.push_back(std::move(list[i]));
        } else {
            // With A, a dead B and C, A stays in slot 0, C moves to slot 1 and the list shrinks to
            // 2. Before the first freed event the pointer is moved onto itself, which unique_ptr
            // survives.
            list[kept++] = std::move(list[i]);
        }
    }
    list.resize(kept);
}

// Calls the destroy callbacks of the freed events and keeps a few of them for new events: the connection frees
// and makes its socket's event again for nearly every packet it reads.
template <typename Event>
void destroy(pa_mainloop_api* api, std::vector<std::unique_ptr<Event>>& freed,
             std::vector<std::unique_ptr<Event>>& spare)
{
    constexpr std::size_t kSpare = 8;
    // All callbacks run before any event becomes spare; otherwise a callback that makes a new
    // event could be handed one whose own destroy callback is still to come.
    for (auto const& event : freed) {
        if (event->destroy) {
            event->destroy(api, event.get(), event->userdata);
        }
    }
    // With no spare ones and 10 freed, 8 are kept and clear() deletes the other 2.
    for (auto& event : freed) {
        if (spare.size() < kSpare) {
            spare.push_back(std::move(event));
        }
    }
    freed.clear();
}

// A new event, from the spare ones when there is one.
template <typename Event>
Event* make(std::vector<std::unique_ptr<Event>>& list, std::vector<std::unique_ptr<Event>>& spare, Event const& event)
{
    // Either way the whole of `event` is copied, so a reused object loses its old dead mark and
    // destroy callback.
    if (spare.empty()) {
        list.push_back(std::make_unique<Event>(event));
    } else {
        *spare.back() = event;
        list.push_back(std::move(spare.back()));
        spare.pop_back();
    }
    // The library keeps this pointer; it stays valid when the vector grows, as the vector holds
    // only owners of the events.
    return list.back().get();
}

} // namespace

CaptureLoopEvents::CaptureLoopEvents()
{
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        throw std::runtime_error("The capture thread's wake-up could not be made.");
    }
    // The static functions find their loop through this pointer, so the object must stay at its
    // address while the library uses the interface.
    m_api.userdata = this;
    m_api.io_new = &CaptureLoopEvents::ioNew;
    m_api.io_enable = &CaptureLoopEvents::ioEnable;
    m_api.io_free = &CaptureLoopEvents::ioFree;
    m_api.io_set_destroy = &CaptureLoopEvents::ioSetDestroy;
    m_api.time_new = &CaptureLoopEvents::timeNew;
    m_api.time_restart = &CaptureLoopEvents::timeRestart;
    m_api.time_free = &CaptureLoopEvents::timeFree;
    m_api.time_set_destroy = &CaptureLoopEvents::timeSetDestroy;
    m_api.defer_new = &CaptureLoopEvents::deferNew;
    m_api.defer_enable = &CaptureLoopEvents::deferEnable;
    m_api.defer_free = &CaptureLoopEvents::deferFree;
    m_api.defer_set_destroy = &CaptureLoopEvents::deferSetDestroy;
    m_api.quit = &CaptureLoopEvents::quit;
}

CaptureLoopEvents::~CaptureLoopEvents()
{
    // Goes on until a round finds no event, so those that a destroy callback makes are freed too.
    sweep(true);
    ::close(m_wakeFd);
}

bool CaptureLoopEvents::iterate(std::unique_lock<std::mutex>& lock, std::chrono::microseconds gathering,
                                Clock::time_point takeAt)
{
    // Deferred events first, each enabled one once, as the library's own loop runs them.
    for (std::size_t i = 0, count = m_deferred.size(); i < count && !m_quit; ++i) {
        // The count was taken beforehand, so an event added by a callback waits for the next pass.
        // Indexing, unlike iterators, survives the vector growing during a callback.
        pa_defer_event* const event = m_deferred[i].get();
        if (!event->dead && event->enabled) {
            event->callback(&m_api, event, event->userdata);
        }
    }
    sweep(false);
    if (m_quit) {
        return false;
    }

    // Slot 0 is the wake-up descriptor, so m_polled[i] belongs to m_fds[i + 1]; dispatch() relies
    // on that shift.
    m_fds.clear();
    m_polled.clear();
    m_fds.push_back(pollfd{m_wakeFd, POLLIN, 0});
    for (auto const& event : m_io) {
        if (!event->dead) {
            m_fds.push_back(pollfd{event->fd, toPoll(event->events), 0});
            m_polled.push_back(event.get());
        }
    }
    // -1 waits without limit, 0 not at all.
    int timeoutMs = -1;
    if (std::any_of(m_deferred.begin(), m_deferred.end(), [](auto const& e) { return !e->dead && e->enabled; })) {
        timeoutMs = 0;
    } else {
        std::int64_t next = INT64_MAX;
        for (auto const& timer : m_timers) {
            if (!timer->dead && timer->enabled) {
                next = std::min(next, microseconds(timer->when));
            }
        }
        if (next != INT64_MAX) {
            std::int64_t const left = std::max<std::int64_t>(0, next - wallClockNow());
            // Rounded up: 1500 us left gives 2 ms. Rounding down would wake the loop before the
            // timer is due and make it spin through empty passes. The cap of one day keeps the
            // value within an int; a later timer just costs one idle pass.
            timeoutMs = int(std::min<std::int64_t>((left + 999) / 1000, 24 * 3600 * 1000));
        }
    }

    // Set before the mutex is released: a change from another thread either came early enough to
    // be in m_fds, or finds this flag and wakes the poll.
    m_waiting = true;
    lock.unlock();
    int const ready = wait(timeoutMs, gathering, takeAt);
    lock.lock();
    m_waiting = false;
    // An undrained eventfd would stay readable and end every later wait at once. The flag saves
    // the read when nobody wrote.
    if (m_wakePending) {
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t const drained = ::read(m_wakeFd, &count, sizeof(count));
        m_wakePending = false;
    }
    // After a failed poll, for instance one interrupted by a signal, no descriptor counts as
    // ready; due timers still run.
    if (ready < 0) {
        for (pollfd& fd : m_fds) {
            fd.revents = 0;
        }
    }
    // Events freed by other threads during the wait are only marked dead, so the pointers in
    // m_polled are still good here. The sweep has to come after.
    dispatch();
    sweep(false);
    return !m_quit;
}

int CaptureLoopEvents::wait(int timeoutMs, std::chrono::microseconds gathering, Clock::time_point takeAt)
{
    // Returning here leaves m_woken alone, so `gathering` goes on counting from the last real
    // wait.
    int ready = ::poll(m_fds.data(), nfds_t(m_fds.size()), 0);
    if (ready != 0 || timeoutMs == 0) {
        return ready;
    }
    bool const taking = takeAt != Clock::time_point{};
    auto const now = Clock::now();
    // With 5 ms of gathering and the last wake-up at 100 ms, a pass that gets here at 101 ms
    // sleeps until 105 ms.
    Clock::time_point const held = taking ? takeAt : m_woken + gathering;
    if (now < held) {
        // Only a timer or a wake-up from another thread cuts this short.
        Clock::time_point const until =
            timeoutMs > 0 ? std::min(held, now + std::chrono::milliseconds(timeoutMs)) : held;
        timespec const span = toTimespec(until - now);
        // Only the wake-up descriptor is watched, so arriving packets do not end the sleep;
        // ppoll() is used for its finer timeout, as poll() counts whole milliseconds.
        pollfd wake{m_wakeFd, POLLIN, 0};
        ::ppoll(&wake, 1, &span, nullptr);
        // Takes the time slept, rounded up, off the timer's wait: 4.2 ms out of 20 leaves 15. An
        // unlimited wait stays unlimited.
        if (timeoutMs > 0) {
            timeoutMs =
                std::max(0, timeoutMs - int(std::chrono::ceil<std::chrono::milliseconds>(Clock::now() - now).count()));
        }
    }
    // The wake-up descriptor has not been drained yet, so a wake-up that cut the sleep short ends
    // this poll at once too.
    ready = ::poll(m_fds.data(), nfds_t(m_fds.size()), taking ? 0 : timeoutMs);
    m_woken = Clock::now();
    return ready;
}

void CaptureLoopEvents::dispatch()
{
    // One reading serves all timers of the pass, and without timers the clock is not read.
    std::int64_t const now = m_timers.empty() ? 0 : wallClockNow();
    for (std::size_t i = 0, count = m_timers.size(); i < count && !m_quit; ++i) {
        pa_time_event* const timer = m_timers[i].get();
        if (!timer->dead && timer->enabled && microseconds(timer->when) <= now) {
            // Cleared before the callback, which may restart the timer; clearing it afterwards
            // would undo that.
            timer->enabled = false;
            // A copy, because a restart inside the callback overwrites the event's own time.
            timeval const when = timer->when;
            timer->callback(&m_api, timer, &when, timer->userdata);
        }
    }
    for (std::size_t i = 0; i < m_polled.size() && !m_quit; ++i) {
        pa_io_event* const event = m_polled[i];
        // Only what the event still asks for: another thread may have changed it while the loop waited.
        short const revents = short(m_fds[i + 1].revents & (toPoll(event->events) | POLLHUP | POLLERR));
        // An earlier callback of this pass, or another thread during the wait, may have freed the
        // event. Hang-ups and errors pass even when not asked for, as poll() reports them
        // regardless.
        if (!event->dead && revents != 0) {
            event->callback(&m_api, event, event->fd, fromPoll(revents), event->userdata);
        }
    }
}

void CaptureLoopEvents::sweep(bool all)
{
    // A destroy callback may free more events; they go in the next round.
    while (m_dead || all) {
        // Reset before the callbacks run, so that a free inside one of them sets it again and
        // brings another round.
        m_dead = false;
        takeFreed(m_io, all, m_freedIo);
        takeFreed(m_timers, all, m_freedTimers);
        takeFreed(m_deferred, all, m_freedDeferred);
        if (m_freedIo.empty() && m_freedTimers.empty() && m_freedDeferred.empty()) {
            return;
        }
        destroy(&m_api, m_freedIo, m_spareIo);
        destroy(&m_api, m_freedTimers, m_spareTimers);
        destroy(&m_api, m_freedDeferred, m_spareDeferred);
    }
}

void CaptureLoopEvents::wakeUp()
{
    // However many changes come during one wait, the eventfd is written once until iterate()
    // drains it.
    if (!m_wakePending) {
        m_wakePending = true;
        std::uint64_t const one = 1;
        [[maybe_unused]] ssize_t const written = ::write(m_wakeFd, &one, sizeof(one));
    }
}

void CaptureLoopEvents::changed()
{
    // Inside callbacks m_waiting is false, so changes made there cost no system call; the next
    // pass reads the lists afresh.
    if (m_waiting) {
        wakeUp();
    }
}

pa_io_event* CaptureLoopEvents::ioNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t events,
                                      pa_io_event_cb_t callback, void* userdata)
{
    CaptureLoopEvents* const self = loopOf(api);
    pa_io_event* const event = make(self->m_io, self->m_spareIo, pa_io_event{self, fd, events, callback, userdata});
    self->changed();
    return event;
}

void CaptureLoopEvents::ioEnable(pa_io_event* event, pa_io_event_flags_t events)
{
    // Setting the same flags again must not wake a waiting loop.
    if (event->events != events) {
        event->events = events;
        loopOf(event)->changed();
    }
}

void CaptureLoopEvents::ioFree(pa_io_event* event)
{
    event->dead = true;
    loopOf(event)->m_dead = true;
    loopOf(event)->changed();
}

void CaptureLoopEvents::ioSetDestroy(pa_io_event* event, pa_io_event_destroy_cb_t callback)
{
    event->destroy = callback;
}

pa_time_event* CaptureLoopEvents::timeNew(pa_mainloop_api* api, timeval const* when, pa_time_event_cb_t callback,
                                          void* userdata)
{
    CaptureLoopEvents* const self = loopOf(api);
    // Without a time the timer starts out disabled, until timeRestart() gives it one.
    pa_time_event* const event =
        make(self->m_timers, self->m_spareTimers,
             pa_time_event{self, when != nullptr, when ? *when : timeval{}, callback, userdata});
    self->changed();
    return event;
}

void CaptureLoopEvents::timeRestart(pa_time_event* event, timeval const* when)
{
    event->enabled = when != nullptr;
    if (when) {
        event->when = *when;
    }
    loopOf(event)->changed();
}

void CaptureLoopEvents::timeFree(pa_time_event* event)
{
    // No wake-up: a pass waiting for this timer at worst ends at the old time and finds it dead.
    event->dead = true;
    loopOf(event)->m_dead = true;
}

void CaptureLoopEvents::timeSetDestroy(pa_time_event* event, pa_time_event_destroy_cb_t callback)
{
    event->destroy = callback;
}

pa_defer_event* CaptureLoopEvents::deferNew(pa_mainloop_api* api, pa_defer_event_cb_t callback, void* userdata)
{
    CaptureLoopEvents* const self = loopOf(api);
    pa_defer_event* const event =
        make(self->m_deferred, self->m_spareDeferred, pa_defer_event{self, true, callback, userdata});
    self->changed();
    return event;
}

void CaptureLoopEvents::deferEnable(pa_defer_event* event, int enabled)
{
    event->enabled = enabled != 0;
    // Disabling needs no wake-up, since a pass only waits when no deferred event is enabled.
    if (event->enabled) {
        loopOf(event)->changed();
    }
}

void CaptureLoopEvents::deferFree(pa_defer_event* event)
{
    event->dead = true;
    loopOf(event)->m_dead = true;
}

void CaptureLoopEvents::deferSetDestroy(pa_defer_event* event, pa_defer_event_destroy_cb_t callback)
{
    event->destroy = callback;
}

void CaptureLoopEvents::quit(pa_mainloop_api* api, int)
{
    // The flag is never cleared, so every later pass returns false as well. The return value given
    // by the library is ignored.
    loopOf(api)->m_quit = true;
    loopOf(api)->changed();
}

} // namespace platform::audio
