#include "platform/audio/capture_loop.h"

#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using platform::audio::CaptureLoopEvents;
using Clock = std::chrono::steady_clock;

namespace {

// The loop on a thread of its own, as the capture does it; the test changes its events under the same mutex.
class LoopThread
{
public:
    explicit LoopThread(
        std::chrono::microseconds gathering = {},
        std::function<Clock::time_point()> takeAt = [] { return Clock::time_point{}; })
        : m_gathering(gathering), m_takeAt(std::move(takeAt))
    {
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (m_events.iterate(lock, m_gathering, m_takeAt())) {
            }
        });
    }
    ~LoopThread() { stop(); }

    void stop()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.api()->quit(m_events.api(), 0);
        }
        m_thread.join();
    }

    // Runs `change` with the loop's mutex held, as any thread of the capture does.
    void locked(std::function<void(pa_mainloop_api*)> const& change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        change(m_events.api());
    }

    // What the callbacks record, and a wait for it.
    void record(std::string const& what)
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        m_record.push_back(what);
        m_recorded.notify_all();
    }
    bool waitFor(std::size_t entries, std::chrono::seconds within = std::chrono::seconds(5))
    {
        std::unique_lock<std::mutex> lock(m_recordMutex);
        return m_recorded.wait_for(lock, within, [&] { return m_record.size() >= entries; });
    }
    // What the callbacks recorded, without the passes that waitPasses counted.
    std::vector<std::string> recorded()
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        std::vector<std::string> record;
        for (std::string const& entry : m_record)
            if (entry != "pass")
                record.push_back(entry);
        return record;
    }

    // Waits until the loop has made `count` more passes, counted by a deferred event that runs once in each.
    bool waitPasses(int count)
    {
        struct Passes
        {
            LoopThread* loop;
            int left;
        };
        auto* passes = new Passes{this, count};
        std::size_t entries = 0;
        {
            std::lock_guard<std::mutex> lock(m_recordMutex);
            entries = m_record.size();
        }
        locked([&](pa_mainloop_api* api) {
            pa_defer_event* event = api->defer_new(
                api,
                [](pa_mainloop_api* api, pa_defer_event* event, void* userdata) {
                    auto* passes = static_cast<Passes*>(userdata);
                    passes->loop->record("pass");
                    if (--passes->left == 0)
                        api->defer_free(event);
                },
                passes);
            api->defer_set_destroy(event, [](pa_mainloop_api*, pa_defer_event*, void* userdata) {
                delete static_cast<Passes*>(userdata);
            });
        });
        std::unique_lock<std::mutex> lock(m_recordMutex);
        return m_recorded.wait_for(lock, std::chrono::seconds(5), [&] {
            return std::size_t(std::count(m_record.begin() + std::ptrdiff_t(entries), m_record.end(), "pass")) >=
                   std::size_t(count);
        });
    }

private:
    std::mutex m_mutex;
    CaptureLoopEvents m_events;
    std::chrono::microseconds m_gathering;
    std::function<Clock::time_point()> m_takeAt;
    std::thread m_thread;
    std::mutex m_recordMutex;
    std::condition_variable m_recorded;
    std::vector<std::string> m_record;
};

struct Pipe
{
    Pipe()
    {
        int fds[2];
        if (::pipe(fds) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe()
    {
        ::close(read);
        ::close(write);
    }
    void put(char c) const { ASSERT_EQ(::write(write, &c, 1), 1); }
    int read = -1;
    int write = -1;
};

timeval wallClockIn(std::chrono::milliseconds span)
{
    timeval now{};
    ::gettimeofday(&now, nullptr);
    long long const us = (long long)now.tv_sec * 1000000 + now.tv_usec + span.count() * 1000;
    return timeval{time_t(us / 1000000), suseconds_t(us % 1000000)};
}

} // namespace

// A descriptor's callback runs when it is ready for what it asks, and not once its events are switched off.
TEST(CaptureLoopEvents, RunsADescriptorWhenReadyAndNotOnceSwitchedOff)
{
    Pipe pipe;
    LoopThread loop;
    pa_io_event* io = nullptr;
    loop.locked([&](pa_mainloop_api* api) {
        io = api->io_new(
            api, pipe.read, PA_IO_EVENT_INPUT,
            [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t events, void* userdata) {
                char c = 0;
                if (::read(fd, &c, 1) == 1)
                    static_cast<LoopThread*>(userdata)->record(std::string("read ") + c +
                                                               (events & PA_IO_EVENT_INPUT ? " input" : " other"));
            },
            &loop);
    });
    pipe.put('a');
    ASSERT_TRUE(loop.waitFor(1));

    loop.locked([&](pa_mainloop_api* api) { api->io_enable(io, PA_IO_EVENT_NULL); });
    pipe.put('b');
    // After several passes of the loop the byte is still unread; switched on again, the descriptor reads it.
    ASSERT_TRUE(loop.waitPasses(5));
    EXPECT_EQ(loop.recorded(), std::vector<std::string>{"read a input"});
    loop.locked([&](pa_mainloop_api* api) { api->io_enable(io, PA_IO_EVENT_INPUT); });
    ASSERT_TRUE(loop.waitPasses(2));
    EXPECT_EQ(loop.recorded(), (std::vector<std::string>{"read a input", "read b input"}));
}

// A timer runs once, not before its wall-clock time; restarted from its callback it runs again; one made without a
// time never runs.
TEST(CaptureLoopEvents, TimersRunOnceAtTheirTime)
{
    LoopThread loop;
    struct Timing
    {
        LoopThread* loop;
        Clock::time_point due;
        int runs = 0;
    } timing{&loop, {}};
    loop.locked([&](pa_mainloop_api* api) {
        api->time_new(
            api, nullptr,
            [](pa_mainloop_api*, pa_time_event*, timeval const*, void* userdata) {
                static_cast<LoopThread*>(userdata)->record("never");
            },
            &loop);
        timeval const when = wallClockIn(std::chrono::milliseconds(80));
        timing.due = Clock::now() + std::chrono::milliseconds(79);
        api->time_new(
            api, &when,
            [](pa_mainloop_api* api, pa_time_event* event, timeval const*, void* userdata) {
                auto* timing = static_cast<Timing*>(userdata);
                timing->loop->record(Clock::now() >= timing->due ? "on time" : "early");
                if (++timing->runs == 1) {
                    timeval const again = wallClockIn(std::chrono::milliseconds(30));
                    timing->due = Clock::now() + std::chrono::milliseconds(29);
                    api->time_restart(event, &again);
                }
            },
            &timing);
    });
    ASSERT_TRUE(loop.waitFor(2));
    // A third run would come 30 ms after the second: a timer due later than that shows that none came.
    loop.locked([&](pa_mainloop_api* api) {
        timeval const later = wallClockIn(std::chrono::milliseconds(100));
        api->time_new(
            api, &later,
            [](pa_mainloop_api*, pa_time_event*, timeval const*, void* userdata) {
                static_cast<LoopThread*>(userdata)->record("later");
            },
            &loop);
    });
    ASSERT_TRUE(loop.waitFor(3));
    EXPECT_EQ(loop.recorded(), (std::vector<std::string>{"on time", "on time", "later"}));
}

// An event freed in its own callback hears nothing more, and its destroy callback runs once, after the callback.
TEST(CaptureLoopEvents, AnEventFreedInItsCallbackIsDestroyedOnceAfterIt)
{
    Pipe pipe;
    LoopThread loop;
    loop.locked([&](pa_mainloop_api* api) {
        pa_io_event* io = api->io_new(
            api, pipe.read, PA_IO_EVENT_INPUT,
            [](pa_mainloop_api* api, pa_io_event* event, int, pa_io_event_flags_t, void* userdata) {
                static_cast<LoopThread*>(userdata)->record("io");
                api->io_free(event);
                static_cast<LoopThread*>(userdata)->record("io returns");
            },
            &loop);
        api->io_set_destroy(io, [](pa_mainloop_api*, pa_io_event*, void* userdata) {
            static_cast<LoopThread*>(userdata)->record("io destroyed");
        });
        pa_defer_event* deferred = api->defer_new(
            api,
            [](pa_mainloop_api* api, pa_defer_event* event, void* userdata) {
                static_cast<LoopThread*>(userdata)->record("deferred");
                api->defer_free(event);
            },
            &loop);
        api->defer_set_destroy(deferred, [](pa_mainloop_api*, pa_defer_event*, void* userdata) {
            static_cast<LoopThread*>(userdata)->record("deferred destroyed");
        });
    });
    ASSERT_TRUE(loop.waitFor(2));
    pipe.put('x');
    pipe.put('y');
    ASSERT_TRUE(loop.waitFor(5));
    // The second byte is still there to read: a few passes later nothing more has run.
    ASSERT_TRUE(loop.waitPasses(3));
    EXPECT_EQ(loop.recorded(),
              (std::vector<std::string>{"deferred", "deferred destroyed", "io", "io returns", "io destroyed"}));
}

// Another thread's change reaches a loop that waits with nothing to do, and cuts a gathering wait short: only the
// server's sound is left to gather, never the streams' own changes.
TEST(CaptureLoopEvents, AnotherThreadsChangeWakesAWaitingLoop)
{
    LoopThread loop(std::chrono::seconds(30));
    auto addDeferred = [&] {
        loop.locked([&](pa_mainloop_api* api) {
            api->defer_new(
                api,
                [](pa_mainloop_api* api, pa_defer_event* event, void* userdata) {
                    static_cast<LoopThread*>(userdata)->record("ran");
                    api->defer_free(event);
                },
                &loop);
        });
    };
    auto const first = Clock::now();
    addDeferred();
    ASSERT_TRUE(loop.waitFor(1));
    // Woken just now, the loop now gathers for 30 s before it waits again; the change must not wait for that.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    addDeferred();
    ASSERT_TRUE(loop.waitFor(2, std::chrono::seconds(5))) << "the second change waited for the gathering";
    EXPECT_LT(Clock::now() - first, std::chrono::seconds(5));
}

// With a time to take at, a pass waits for nothing before it (a descriptor ready meanwhile waits too), and then
// takes what is ready at once.
TEST(CaptureLoopEvents, APassWithATakeTimeHoldsUntilIt)
{
    Pipe pipe;
    auto const start = Clock::now();
    auto const takeAt = start + std::chrono::milliseconds(150);
    struct Reads
    {
        LoopThread* loop = nullptr;
        Clock::time_point takeAt;
    };
    LoopThread loop({}, [takeAt] { return Clock::now() < takeAt ? takeAt : Clock::time_point{}; });
    Reads reads{&loop, takeAt};
    loop.locked([&](pa_mainloop_api* api) {
        api->io_new(
            api, pipe.read, PA_IO_EVENT_INPUT,
            [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* userdata) {
                auto* reads = static_cast<Reads*>(userdata);
                char c = 0;
                if (::read(fd, &c, 1) == 1)
                    reads->loop->record(std::string(1, c) +
                                        (Clock::now() >= reads->takeAt ? " at the take" : " early"));
            },
            &reads);
    });
    // Registering the descriptor woke the loop; what comes once it holds again waits for the take.
    std::this_thread::sleep_until(start + std::chrono::milliseconds(50));
    pipe.put('a');
    ASSERT_TRUE(loop.waitFor(1));
    // Past the take time the loop waits for descriptors again, and reads at once.
    pipe.put('b');
    ASSERT_TRUE(loop.waitFor(2));
    EXPECT_EQ(loop.recorded(), (std::vector<std::string>{"a at the take", "b at the take"}));
}

// The events left when the loop goes are destroyed, each once.
TEST(CaptureLoopEvents, EventsLeftAreDestroyedWithTheLoop)
{
    Pipe pipe;
    std::vector<std::string> destroyed;
    {
        auto loop = std::make_unique<LoopThread>();
        loop->locked([&](pa_mainloop_api* api) {
            pa_io_event* io = api->io_new(
                api, pipe.read, PA_IO_EVENT_INPUT,
                [](pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void*) {}, &destroyed);
            api->io_set_destroy(io, [](pa_mainloop_api*, pa_io_event*, void* userdata) {
                static_cast<std::vector<std::string>*>(userdata)->push_back("io");
            });
            timeval const later = wallClockIn(std::chrono::hours(1));
            pa_time_event* timer = api->time_new(
                api, &later, [](pa_mainloop_api*, pa_time_event*, timeval const*, void*) {}, &destroyed);
            api->time_set_destroy(timer, [](pa_mainloop_api*, pa_time_event*, void* userdata) {
                static_cast<std::vector<std::string>*>(userdata)->push_back("timer");
            });
        });
        loop->stop();
        EXPECT_TRUE(destroyed.empty());
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"io", "timer"}));
}
