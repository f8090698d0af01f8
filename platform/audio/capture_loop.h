#pragma once

// The main loop that the sound server's client library runs on for every capture stream: its main-loop interface
// (pa_mainloop_api) served by one thread of ours.
//
// The library's own loop writes to a wake-up pipe whenever a descriptor's events change, also from the loop's own
// thread, and the connection changes them twice for every packet it reads: with many streams that is most of the
// system calls the capture thread makes. This loop wakes itself only when another thread changes something while
// it waits.
//
// Threads: the owner runs iterate() on one thread, with a mutex of its own locked; iterate() lets go of it only while
// it waits. Every other call (the interface's functions) is made with that mutex locked, from
// the loop's thread (inside a callback) or from any other thread. Callbacks run on the loop's thread, under the mutex.

#include <pulse/mainloop-api.h>

#include <poll.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::audio {

class CaptureLoopEvents
{
public:
    using Clock = std::chrono::steady_clock;

    // Throws std::runtime_error when the wake-up descriptor cannot be made.
    CaptureLoopEvents();
    // With the loop's thread ended; every event still there is freed, its destroy callback called.
    ~CaptureLoopEvents();

    CaptureLoopEvents(CaptureLoopEvents const&) = delete;
    CaptureLoopEvents& operator=(CaptureLoopEvents const&) = delete;

    pa_mainloop_api* api() { return &m_api; }

    // One pass on the loop's thread, with `lock` holding the owner's mutex: runs the deferred events that are
    // enabled, waits for a descriptor, a timer or a wake-up (without the mutex), then runs the timers that are due
    // and the descriptors that are ready. Whatever is ready already is taken at once. Before the pass waits for
    // more, it lets time pass (waking only for a timer or a wake-up), so that what arrives meanwhile is taken in the
    // same wake-up: with `takeAt` set, until then, and then it takes what is ready without waiting for more;
    // otherwise for the rest of `gathering` since its last wake-up, and then it waits for the descriptors. Returns
    // false once quit was asked for.
    bool iterate(std::unique_lock<std::mutex>& lock, std::chrono::microseconds gathering,
                 Clock::time_point takeAt = {});

private:
    // Makes a pass that waits return soon; the interface's functions call it when another thread changes an event.
    void wakeUp();
    void changed();
    // The wait of a pass, without the mutex; the number of ready descriptors.
    int wait(int timeoutMs, std::chrono::microseconds gathering, Clock::time_point takeAt);
    void dispatch();
    // Frees the events marked dead, calling their destroy callbacks; `all` frees every event.
    void sweep(bool all);

    static pa_io_event* ioNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t events, pa_io_event_cb_t callback,
                              void* userdata);
    static void ioEnable(pa_io_event* event, pa_io_event_flags_t events);
    static void ioFree(pa_io_event* event);
    static void ioSetDestroy(pa_io_event* event, pa_io_event_destroy_cb_t callback);
    static pa_time_event* timeNew(pa_mainloop_api* api, timeval const* when, pa_time_event_cb_t callback,
                                  void* userdata);
    static void timeRestart(pa_time_event* event, timeval const* when);
    static void timeFree(pa_time_event* event);
    static void timeSetDestroy(pa_time_event* event, pa_time_event_destroy_cb_t callback);
    static pa_defer_event* deferNew(pa_mainloop_api* api, pa_defer_event_cb_t callback, void* userdata);
    static void deferEnable(pa_defer_event* event, int enabled);
    static void deferFree(pa_defer_event* event);
    static void deferSetDestroy(pa_defer_event* event, pa_defer_event_destroy_cb_t callback);
    static void quit(pa_mainloop_api* api, int retval);

    pa_mainloop_api m_api{};
    int m_wakeFd = -1;
    // Under the owner's mutex.
    std::vector<std::unique_ptr<pa_io_event>> m_io;
    std::vector<std::unique_ptr<pa_time_event>> m_timers;
    std::vector<std::unique_ptr<pa_defer_event>> m_deferred;
    // Freed events on their way out, and a few kept for new ones, so that a running stream allocates nothing.
    std::vector<std::unique_ptr<pa_io_event>> m_freedIo, m_spareIo;
    std::vector<std::unique_ptr<pa_time_event>> m_freedTimers, m_spareTimers;
    std::vector<std::unique_ptr<pa_defer_event>> m_freedDeferred, m_spareDeferred;
    bool m_dead = false;
    bool m_waiting = false;
    bool m_wakePending = false;
    bool m_quit = false;
    // The loop's thread's own: the descriptors of the pass, and when it last woke from a wait.
    std::vector<pollfd> m_fds;
    std::vector<pa_io_event*> m_polled;
    Clock::time_point m_woken;
};

} // namespace platform::audio
