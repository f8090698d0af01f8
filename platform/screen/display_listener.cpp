#include "platform/screen/display_listener.h"

#include "platform/screen/display.h"
#include "platform/screen/x_connection.h"
#include "platform/screen/x_display.h"

#include <xcb/randr.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <tuple>

namespace platform::screen {

namespace {

// RandR sends events for outputs, CRTCs and screen sizes, but a monitor that a client adds or removes changes
// nothing of those and sends no event at all; the list is therefore also read again at this interval.
constexpr int pollIntervalMs = 200;

struct Snapshot
{
    std::vector<Display> displays;

    bool operator==(Snapshot const& other) const
    {
        if (displays.size() != other.displays.size())
            return false;
        for (std::size_t i = 0; i < displays.size(); ++i) {
            Display const& a = displays[i];
            Display const& b = other.displays[i];
            if (std::tie(a.id, a.x, a.y, a.width, a.height, a.primary, a.mirrorOf, a.name, a.productName) !=
                std::tie(b.id, b.x, b.y, b.width, b.height, b.primary, b.mirrorOf, b.name, b.productName))
                return false;
        }
        return true;
    }
};

} // namespace

struct DisplayListener::State
{
    Callback callback;
    std::shared_ptr<x11::Connection> connection;
    std::thread thread;
    // A pipe that wakes the thread when the owner lets go.
    int wakeRead = -1;
    int wakeWrite = -1;
    std::atomic<bool> stopping{false};
    // The list as the owner last saw it: read before the constructor returns, so that a change the owner makes
    // right after is one.
    Snapshot last;

    ~State()
    {
        if (wakeRead >= 0)
            close(wakeRead);
        if (wakeWrite >= 0)
            close(wakeWrite);
    }

    Snapshot read() const { return Snapshot{x11::activeDisplays(*connection)}; }

    void run()
    {
        xcb_connection_t* c = connection->get();
        if (connection->hasMonitors()) {
            xcb_randr_select_input(c, connection->root(),
                                   XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY);
            xcb_flush(c);
        }
        Snapshot last = std::move(this->last);
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wakeRead, POLLIN, 0}};
        while (!stopping.load()) {
            fds[0].revents = fds[1].revents = 0;
            int const ready = poll(fds, 2, pollIntervalMs);
            if (ready < 0 && errno != EINTR)
                break;
            if (stopping.load() || connection->isBroken())
                break;
            // Events only say that something may have changed; the list read afterwards says whether it did.
            // Several events of one change (CRTC, output, screen) thus give one call.
            while (xcb_generic_event_t* event = xcb_poll_for_event(c))
                std::free(event);
            Snapshot now = read();
            if (now == last)
                continue;
            last = std::move(now);
            try {
                callback();
            } catch (...) {
                // The owner's failure is its own; the listener keeps listening.
            }
        }
    }
};

DisplayListener::DisplayListener(Callback callback) : d(std::make_shared<State>())
{
    d->callback = std::move(callback);
    if (!d->callback)
        return;
    d->connection = x11::Connection::open();
    if (!d->connection)
        return;
    int fds[2];
    if (pipe(fds) != 0) {
        d->connection.reset();
        return;
    }
    d->wakeRead = fds[0];
    d->wakeWrite = fds[1];
    d->last = d->read();
    std::shared_ptr<State> state = d;
    d->thread = std::thread([state] { state->run(); });
}

DisplayListener::~DisplayListener()
{
    if (!d->thread.joinable())
        return;
    d->stopping.store(true);
    char const byte = 1;
    [[maybe_unused]] ssize_t const written = write(d->wakeWrite, &byte, 1);
    if (d->thread.get_id() == std::this_thread::get_id())
        d->thread.detach();
    else
        d->thread.join();
}

bool DisplayListener::isListening() const
{
    return d->thread.joinable();
}

} // namespace platform::screen
