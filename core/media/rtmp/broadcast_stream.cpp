/*
 * Keeps the state of one destination and turns open() and close() into requests, without touching
 * the network itself. Both store the new state, announce it and then emit opening or closing; the
 * outcome comes back through setState, which also starts the clock that duration() reads.
 */
#include "core/media/rtmp/broadcast_stream.h"

#include <algorithm>
#include <chrono>

namespace core::media::rtmp {

struct BroadcastStream::Impl
{
    BroadcastStream* owner;
    ServerInfo info;
    IBroadcastStreamState state = IBroadcastStreamState::Closed;
    // Holds a real time only once the stream has been Opened.
    std::chrono::system_clock::time_point start{};
};

BroadcastStream::BroadcastStream(ServerInfo const& info) : d(new Impl{this, info})
{
    // The state travels in queued signals too.
    static int const registered = qRegisterMetaType<IBroadcastStreamState>("core::media::rtmp::IBroadcastStreamState");
    Q_UNUSED(registered);
}

BroadcastStream::~BroadcastStream() = default;

IBroadcastStreamState BroadcastStream::state() const
{
    return d->state;
}

ServerInfo BroadcastStream::info() const
{
    return d->info;
}

void BroadcastStream::open()
{
    if (d->state != IBroadcastStreamState::Closed)
        return;
    // Stored and announced before `opening`, whose direct handler may already set Closed when the
    // start fails; a later store would overwrite that.
    d->state = IBroadcastStreamState::Opening;
    emit stateChanged(d->state);
    emit opening(d->info);
}

void BroadcastStream::close()
{
    if (d->state != IBroadcastStreamState::Opening && d->state != IBroadcastStreamState::Opened)
        return;
    // Set first for the same reason: `closing` can bring Closed before it returns.
    d->state = IBroadcastStreamState::Closing;
    emit stateChanged(d->state);
    emit closing(d->info);
}

std::int64_t BroadcastStream::duration() const
{
    if (d->state != IBroadcastStreamState::Opened)
        return 0;
    auto const elapsed = std::chrono::system_clock::now() - d->start;
    // A wall clock set back while live gives no negative time.
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void BroadcastStream::setState(IBroadcastStreamState state)
{
    // A repeated Opened does not restart the clock, and a Closed reported twice is announced once.
    if (state == d->state)
        return;
    d->state = state;
    // Set before the signal, so a listener that asks for duration() counts from this start.
    if (state == IBroadcastStreamState::Opened)
        d->start = std::chrono::system_clock::now();
    emit stateChanged(state);
}

} // namespace core::media::rtmp

#include "moc_broadcast_stream.cpp"
