#include "platform/audio/playback.h"

#include "platform/audio/connection.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::audio {

namespace {

// Room for several blocks: the pull callback decides how much of it it fills.
constexpr std::size_t kBufferBytes = 16384;
// About 100 ms asked for at the server. The server asks for more as soon as about 5 ms have room (PipeWire then
// asks every cycle), and each request is filled whole: from what is left of the last pulled block, and a new block
// only when that is used up. So the pulls stay a block's time apart, give or take a cycle, whatever size the
// server's requests have; with a request per block they would come a cycle late each time and then two at once.
constexpr uint32_t kTargetBytes = 5 * 882 * PlaybackStream::kFrameBytes;
constexpr uint32_t kRequestBytes = 221 * PlaybackStream::kFrameBytes;
constexpr auto kStartLimit = std::chrono::milliseconds(2000);

enum class StartState
{
    Pending,
    Ready,
    Failed
};

} // namespace

struct PlaybackStream::Impl
{
    Pull pull;
    Wake wake;
    Error error;
    detail::Connection& connection = detail::Connection::instance();
    std::vector<char> buffer = std::vector<char>(kBufferBytes);
    // What of the last pull is not written yet: `pending` bytes from `pendingAt` in `buffer`, pulled for the start
    // `pendingStart` counts (pump()'s own).
    std::size_t pendingAt = 0;
    std::size_t pending = 0;
    std::uint64_t pendingStart = 0;
    std::atomic<bool> wakePending{false};

    // Under the main loop's lock.
    pa_stream* stream = nullptr;
    std::uint64_t starts = 0;
    bool playing = false;
    bool errorReported = false;

    std::mutex startMutex;
    std::condition_variable startChanged;
    StartState startState = StartState::Pending;

    mutable std::mutex sinkMutex;
    std::string sink;

    void setStartState(StartState state)
    {
        {
            std::lock_guard<std::mutex> lock(startMutex);
            startState = state;
        }
        startChanged.notify_all();
    }

    static void onState(pa_stream* s, void* userdata)
    {
        auto* d = static_cast<Impl*>(userdata);
        if (s != d->stream)
            return;
        switch (pa_stream_get_state(s)) {
        case PA_STREAM_READY:
            if (!d->playing) {
                d->playing = true;
                d->setStartState(StartState::Ready);
            }
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            if (!d->playing) {
                d->setStartState(StartState::Failed);
            } else if (!d->errorReported) {
                d->errorReported = true;
                if (d->error)
                    d->error(kPlaybackFailed);
            }
            break;
        default:
            break;
        }
    }

    static void onWrite(pa_stream* s, size_t, void* userdata)
    {
        auto* d = static_cast<Impl*>(userdata);
        if (s != d->stream)
            return;
        if (!d->wakePending.exchange(true) && d->wake)
            d->wake();
    }

    // With the main loop's lock held.
    void release()
    {
        if (!stream)
            return;
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
        playing = false;
    }
};

PlaybackStream::PlaybackStream(Pull pull, Wake wake, Error error) : d(std::make_unique<Impl>())
{
    d->pull = std::move(pull);
    d->wake = std::move(wake);
    d->error = std::move(error);
}

PlaybackStream::~PlaybackStream()
{
    stop();
}

int PlaybackStream::start(std::string const& device)
{
    stop();
    // One limit for the whole start: finding the server and the stream's own start share it.
    auto const deadline = std::chrono::steady_clock::now() + kStartLimit;
    d->connection.waitSettled(kStartLimit);
    detail::ServerState const state = d->connection.state();
    if (!state.connected)
        return kPlaybackFailed;
    if (state.sinks.empty())
        return kPlaybackNoDevice;
    std::string target = state.defaultSink;
    // A sink chosen by name stays where it is: the server must not move it when the default changes (PipeWire's
    // session manager would). The default's stream may be moved, or rescued when its sink goes.
    bool chosen = false;
    if (!device.empty()) {
        auto const named = std::find_if(state.sinks.begin(), state.sinks.end(),
                                        [&](detail::SinkInfo const& sink) { return sink.description == device; });
        if (named != state.sinks.end()) {
            target = named->name;
            chosen = true;
        }
    }

    {
        detail::MainloopLock lock(d->connection.mainloop());
        pa_context* context = d->connection.readyContext();
        if (!context)
            return kPlaybackFailed;
        pa_sample_spec const spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(kSampleRate), kChannels};
        pa_channel_map map;
        pa_channel_map_init_stereo(&map);
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
        d->stream = pa_stream_new_with_proplist(context, "Playback", &spec, &map, properties);
        pa_proplist_free(properties);
        if (!d->stream)
            return kPlaybackRefused;
        d->playing = false;
        d->errorReported = false;
        // The rest of a block pulled for an earlier stream is not played on this one.
        ++d->starts;
        d->wakePending = false;
        {
            std::lock_guard<std::mutex> startLock(d->startMutex);
            d->startState = StartState::Pending;
        }
        pa_stream_set_state_callback(d->stream, &Impl::onState, d.get());
        pa_stream_set_write_callback(d->stream, &Impl::onWrite, d.get());
        pa_buffer_attr attributes;
        attributes.maxlength = static_cast<uint32_t>(-1);
        attributes.tlength = kTargetBytes;
        attributes.prebuf = static_cast<uint32_t>(-1);
        attributes.minreq = kRequestBytes;
        attributes.fragsize = static_cast<uint32_t>(-1);
        // Early requests: the server asks as soon as minreq has room, rather than fitting its requests to the
        // latency (which, with 100 ms asked for, PipeWire would make about 40 ms apart).
        auto const early = PA_STREAM_EARLY_REQUESTS;
        if (pa_stream_connect_playback(d->stream, target.empty() ? nullptr : target.c_str(), &attributes,
                                       chosen ? static_cast<pa_stream_flags_t>(early | PA_STREAM_DONT_MOVE) : early,
                                       nullptr, nullptr) < 0) {
            d->release();
            return kPlaybackRefused;
        }
    }

    StartState outcome;
    {
        std::unique_lock<std::mutex> lock(d->startMutex);
        d->startChanged.wait_until(lock, deadline, [this] { return d->startState != StartState::Pending; });
        outcome = d->startState;
    }
    detail::MainloopLock lock(d->connection.mainloop());
    if (outcome == StartState::Ready && d->stream) {
        char const* name = pa_stream_get_device_name(d->stream);
        std::lock_guard<std::mutex> sinkLock(d->sinkMutex);
        d->sink = name ? name : target;
        return 0;
    }
    d->release();
    // A stream that fails while the connection lives was turned down; otherwise the server went.
    return outcome == StartState::Failed && d->connection.readyContext() ? kPlaybackRefused : kPlaybackFailed;
}

void PlaybackStream::stop()
{
    {
        detail::MainloopLock lock(d->connection.mainloop());
        d->release();
    }
    std::lock_guard<std::mutex> sinkLock(d->sinkMutex);
    d->sink.clear();
}

std::size_t PlaybackStream::pump()
{
    d->wakePending = false;
    std::size_t total = 0;
    for (;;) {
        std::size_t room = 0;
        {
            detail::MainloopLock lock(d->connection.mainloop());
            if (!d->stream || pa_stream_get_state(d->stream) != PA_STREAM_READY)
                break;
            room = pa_stream_writable_size(d->stream);
            if (d->pendingStart != d->starts) {
                d->pending = 0;
                d->pendingStart = d->starts;
            }
        }
        if (room == static_cast<std::size_t>(-1) || room < kFrameBytes)
            break;
        if (d->pending == 0) {
            // The producer runs with no lock of the layer held.
            std::size_t pulled = d->pull ? d->pull(d->buffer.data(), d->buffer.size()) : 0;
            pulled = std::min(pulled - pulled % kFrameBytes, d->buffer.size());
            if (pulled == 0)
                break;
            d->pendingAt = 0;
            d->pending = pulled;
        }
        std::size_t const written = std::min(room - room % kFrameBytes, d->pending);
        {
            detail::MainloopLock lock(d->connection.mainloop());
            if (!d->stream || pa_stream_get_state(d->stream) != PA_STREAM_READY)
                break;
            pa_stream_write(d->stream, d->buffer.data() + d->pendingAt, written, nullptr, 0, PA_SEEK_RELATIVE);
        }
        d->pendingAt += written;
        d->pending -= written;
        total += written;
    }
    return total;
}

std::string PlaybackStream::sinkName() const
{
    std::lock_guard<std::mutex> lock(d->sinkMutex);
    return d->sink;
}

bool PlaybackStream::isPlaying() const
{
    detail::MainloopLock lock(d->connection.mainloop());
    return d->stream && pa_stream_get_state(d->stream) == PA_STREAM_READY;
}

} // namespace platform::audio
