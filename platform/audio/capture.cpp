#include "platform/audio/capture.h"

#include "platform/audio/capture_loop.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop-api.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace platform::audio {

namespace {

pa_sample_format_t pulseFormat(SampleFormat format)
{
    return format == SampleFormat::S16LE ? PA_SAMPLE_S16LE : PA_SAMPLE_FLOAT32LE;
}

// Without a fragment size of the owner's, pieces of about 10 ms keep the latency low.
constexpr unsigned int defaultFragmentMilliseconds = 10;

class CaptureConnection;

// When a consumer of the captured sound last read, on the steady clock; 0 before any read.
std::atomic<std::chrono::steady_clock::rep> lastConsumerRead{0};

// The capture thread: one main loop shared by every stream, made with the first stream and stopped with the last
// one. The loop runs with its lock held and lets go of it only to wait, so that any thread that holds the lock may
// touch what lives on the loop.
class CaptureLoop
{
public:
    static std::shared_ptr<CaptureLoop> acquire()
    {
        static std::mutex mutex;
        static std::weak_ptr<CaptureLoop> current;
        std::lock_guard<std::mutex> lock(mutex);
        std::shared_ptr<CaptureLoop> loop = current.lock();
        if (!loop) {
            loop = std::make_shared<CaptureLoop>();
            current = loop;
        }
        return loop;
    }

    CaptureLoop()
    {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (std::system_error const&) {
            throw std::runtime_error("The capture thread could not be started.");
        }
    }

    ~CaptureLoop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.api()->quit(m_events.api(), 0);
        }
        m_thread.join();
    }

    CaptureLoop(CaptureLoop const&) = delete;
    CaptureLoop& operator=(CaptureLoop const&) = delete;

    // How long the capture thread lets the sound of the streams gather before it waits on the server again: half
    // the shortest fragment of the streams that record, under the lock. Every source has a clock of its own, so the
    // fragments of several streams arrive at unrelated moments: woken for each, the thread would wake once per
    // stream and fragment; gathered, it wakes about twice per fragment for all of them. A fragment waits at most
    // half a fragment's time more, so that a consumer that keeps one fragment in hand still finds its block there:
    // with a whole fragment's wait, the fragments of one stream could come two in one wake-up and none in the next.
    void addGathering(std::chrono::microseconds window)
    {
        m_windows.push_back(window);
        m_window = *std::min_element(m_windows.begin(), m_windows.end());
    }
    void removeGathering(std::chrono::microseconds window)
    {
        auto const found = std::find(m_windows.begin(), m_windows.end(), window);
        if (found != m_windows.end()) {
            m_windows.erase(found);
        }
        m_window =
            m_windows.empty() ? std::chrono::microseconds(0) : *std::min_element(m_windows.begin(), m_windows.end());
    }

    // Never from the capture thread itself.
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    pa_mainloop_api* api() { return m_events.api(); }

    // The connection the streams share, under the loop's lock (see CaptureConnection::acquire).
    std::weak_ptr<CaptureConnection>& connection() { return m_connection; }

private:
    using Clock = CaptureLoopEvents::Clock;

    void run()
    {
        ::pthread_setname_np(::pthread_self(), "vz-capture");
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_events.iterate(lock, m_window, nextTake())) {
        }
    }

    // While a consumer reads about once a fragment (see noteCaptureRead), the moment a little before its next read,
    // when the thread takes what every stream brought since the last one; none otherwise. Under the lock.
    Clock::time_point nextTake() const
    {
        if (m_window.count() == 0) {
            return {};
        }
        // The shortest fragment, which is the consumer's block.
        auto const period = std::chrono::duration_cast<Clock::duration>(2 * m_window);
        Clock::time_point const read{Clock::duration(lastConsumerRead.load(std::memory_order_relaxed))};
        auto const now = Clock::now();
        if (read == Clock::time_point{} || now - read > 2 * period) {
            return {};
        }
        // A quarter of a period ahead, so that a read a little early or a capture thread woken a little late (on a
        // busy machine, a few milliseconds) still meet.
        auto const lead = std::max<Clock::duration>(period / 4, std::chrono::milliseconds(1));
        Clock::time_point take = read + period - lead;
        while (take <= now) {
            take += period;
        }
        return take;
    }

    std::mutex m_mutex;
    // Made before the thread and freed after it.
    CaptureLoopEvents m_events;
    std::thread m_thread;
    std::weak_ptr<CaptureConnection> m_connection;
    // Under the lock: the gathering windows of the streams that record, and the shortest of them.
    std::vector<std::chrono::microseconds> m_windows;
    std::chrono::microseconds m_window{0};
};

// What a stream on the shared connection hears of it, on the capture thread.
class ConnectionMember
{
public:
    // The connection is up: the stream may look its source up and open itself. Once per stream.
    virtual void connectionReady() = 0;
    // The connection failed or never came up (with the server's error); nothing of it works any more.
    virtual void connectionLost(int pulseError) = 0;

protected:
    ~ConnectionMember() = default;
};

// The one server connection of every capture stream, so that the server sends the sound of all of them over one
// socket and the capture thread wakes once for a period's blocks of all the streams rather than once per stream.
// Everything in it runs on the capture thread or under the loop's lock. Only the connection itself failing (the
// server gone, the connection refused) touches every stream on it; a stream that fails or is refused ends alone.
// A connection that has failed is never handed out again: the next stream makes a new one, and the old one goes
// with the last stream that still holds it.
class CaptureConnection
{
public:
    // Under the loop's lock.
    static std::shared_ptr<CaptureConnection> acquire(CaptureLoop& loop)
    {
        std::shared_ptr<CaptureConnection> connection = loop.connection().lock();
        if (!connection || connection->m_state == State::Lost) {
            connection = std::make_shared<CaptureConnection>(loop.api());
            loop.connection() = connection;
        }
        return connection;
    }

    explicit CaptureConnection(pa_mainloop_api* api) : m_api(api)
    {
        m_context = pa_context_new(api, "Vezmora capture");
        if (!m_context) {
            throw std::runtime_error("The capture connection could not be made.");
        }
        // Tells the streams that joined what they have not heard yet, from the capture thread.
        m_news = api->defer_new(api, &CaptureConnection::onNews, this);
        api->defer_enable(m_news, 0);
        pa_context_set_state_callback(m_context, &CaptureConnection::onContextState, this);
        // Never start a server of our own: with none running the capture fails and says so.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            m_state = State::Lost;
            m_error = pa_context_errno(m_context);
        }
    }

    // Under the loop's lock, off the capture thread.
    ~CaptureConnection()
    {
        m_api->defer_free(m_news);
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }

    CaptureConnection(CaptureConnection const&) = delete;
    CaptureConnection& operator=(CaptureConnection const&) = delete;

    pa_context* context() const { return m_context; }

    // Under the loop's lock. The member hears of the connection from the capture thread, never from here.
    void join(ConnectionMember* member)
    {
        m_members.push_back({member, false});
        if (m_state != State::Connecting) {
            m_api->defer_enable(m_news, 1);
        }
    }

    // Under the loop's lock; the member hears nothing more.
    void leave(ConnectionMember* member)
    {
        for (std::size_t i = 0; i < m_members.size(); ++i) {
            if (m_members[i].member == member) {
                m_members.erase(m_members.begin() + std::ptrdiff_t(i));
                return;
            }
        }
    }

private:
    enum class State
    {
        Connecting,
        Ready,
        Lost,
    };

    struct Member
    {
        ConnectionMember* member;
        // Whether it has heard that the connection is up or lost.
        bool told;
    };

    // Members may join while others hear the news, so the list is walked by index.
    void announce()
    {
        m_api->defer_enable(m_news, 0);
        for (std::size_t i = 0; i < m_members.size(); ++i) {
            if (m_members[i].told || m_state == State::Connecting) {
                continue;
            }
            m_members[i].told = true;
            if (m_state == State::Ready) {
                m_members[i].member->connectionReady();
            } else {
                m_members[i].member->connectionLost(m_error);
            }
        }
    }

    static void onNews(pa_mainloop_api*, pa_defer_event*, void* userdata)
    {
        static_cast<CaptureConnection*>(userdata)->announce();
    }

    static void onContextState(pa_context* context, void* userdata)
    {
        auto* self = static_cast<CaptureConnection*>(userdata);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            self->m_state = State::Ready;
            self->announce();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED: {
            if (self->m_state == State::Lost) {
                break;
            }
            self->m_state = State::Lost;
            self->m_error = pa_context_errno(context);
            // Also the members that run: their streams are gone with the connection.
            for (Member& member : self->m_members) {
                member.told = false;
            }
            self->announce();
            break;
        }
        default:
            break;
        }
    }

    pa_mainloop_api* const m_api;
    pa_context* m_context = nullptr;
    pa_defer_event* m_news = nullptr;
    State m_state = State::Connecting;
    int m_error = 0;
    std::vector<Member> m_members;
};

} // namespace

void noteCaptureRead() noexcept
{
    lastConsumerRead.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

bool isSupportedCaptureFormat(CaptureFormat const& format)
{
    bool const knownType = format.sampleFormat == SampleFormat::S16LE || format.sampleFormat == SampleFormat::Float32LE;
    return knownType && (format.channels == 1 || format.channels == 2) && format.rate >= 8000 && format.rate <= 384000;
}

struct CaptureStream::Impl final : ConnectionMember
{
    CaptureSource source;
    CaptureFormat format;
    CaptureListener listener;
    // Not 0: fail with this once the source is found, rather than record it.
    int refusal = 0;

    std::shared_ptr<CaptureLoop> loop;
    std::shared_ptr<CaptureConnection> connection;
    // Half the fragment's duration, which the capture thread lets the sound gather for; 0 for a refused stream.
    std::chrono::microseconds gathering{0};
    // The shared connection's, for as long as the stream holds it.
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    // The look-up of a source by description or of the default sink's monitor, while it runs.
    pa_operation* lookup = nullptr;
    // What the look-up found.
    std::string sourceName;
    bool sourceFound = false;
    // Touched on the capture thread, and by the destructor with the loop's lock held.
    bool resolved = false;
    bool streamReady = false;
    bool finished = false;
    bool stopping = false;

    void fail(int error)
    {
        if (finished || stopping) {
            return;
        }
        finished = true;
        if (stream) {
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
        }
        if (listener.failed) {
            listener.failed(error);
        }
    }

    int errorOf(int pulseError) const
    {
        if (pulseError == PA_ERR_ACCESS || pulseError == PA_ERR_AUTHKEY) {
            return AccessRefused;
        }
        if (!resolved) {
            // A source looked up that could not be looked up is not there, also when no server answers; a name was
            // not found when the server says there is no such entity.
            return source.kind != CaptureSource::Kind::Name || pulseError == PA_ERR_NOENTITY ? NoSuchSource
                                                                                             : StreamFailed;
        }
        // Before the stream ran this is the source that is not there; afterwards the server took it away.
        return pulseError == PA_ERR_NOENTITY && !streamReady ? NoSuchSource : StreamFailed;
    }

    void endLookup()
    {
        if (lookup) {
            pa_operation_cancel(lookup);
            pa_operation_unref(lookup);
            lookup = nullptr;
        }
    }

    void connectionReady() override
    {
        if (!finished && !stopping) {
            resolve();
        }
    }

    void connectionLost(int pulseError) override { fail(errorOf(pulseError)); }

    void resolve()
    {
        switch (source.kind) {
        case CaptureSource::Kind::Name:
            found(source.text);
            break;
        case CaptureSource::Kind::Description:
            lookup = pa_context_get_source_info_list(context, &Impl::onSourceInfo, this);
            break;
        case CaptureSource::Kind::DefaultSinkMonitor:
            lookup = pa_context_get_server_info(context, &Impl::onServerInfo, this);
            break;
        }
        if (!lookup && !resolved) {
            fail(errorOf(pa_context_errno(context)));
        }
    }

    static void onSourceInfo(pa_context*, pa_source_info const* info, int eol, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        if (eol == 0 && info) {
            if (!self->sourceFound && info->monitor_of_sink == PA_INVALID_INDEX && info->description &&
                self->source.text == info->description) {
                self->sourceName = info->name;
                self->sourceFound = true;
            }
            return;
        }
        self->lookedUp();
    }

    static void onServerInfo(pa_context* context, pa_server_info const* info, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        pa_operation_unref(self->lookup);
        self->lookup = nullptr;
        if (!info || !info->default_sink_name || !*info->default_sink_name) {
            self->lookedUp();
            return;
        }
        self->lookup = pa_context_get_sink_info_by_name(context, info->default_sink_name, &Impl::onSinkInfo, self);
        if (!self->lookup) {
            self->fail(self->errorOf(pa_context_errno(context)));
        }
    }

    static void onSinkInfo(pa_context*, pa_sink_info const* info, int eol, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        if (eol == 0 && info) {
            if (!self->sourceFound && info->monitor_source_name && *info->monitor_source_name) {
                self->sourceName = info->monitor_source_name;
                self->sourceFound = true;
            }
            return;
        }
        self->lookedUp();
    }

    void lookedUp()
    {
        if (lookup) {
            pa_operation_unref(lookup);
            lookup = nullptr;
        }
        if (!sourceFound) {
            resolved = true;
            fail(NoSuchSource);
            return;
        }
        found(sourceName);
    }

    void found(std::string const& name)
    {
        resolved = true;
        if (refusal != 0) {
            fail(refusal);
            return;
        }
        openStream(name);
    }

    static void onStreamState(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            self->streamReady = true;
            if (!self->finished && self->listener.started) {
                self->listener.started();
            }
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            // A source unplugged under a stream that may not move ends it as terminated or failed, depending on
            // the server; either way the capture is over.
            self->fail(self->errorOf(pa_context_errno(self->context)));
            break;
        default:
            break;
        }
    }

    // Takes what the server said is there; whatever comes later is told by a call of its own. (Every call into the
    // stream asks the system for the process id, so the loop makes no call it does not need.)
    static void onRead(pa_stream* stream, std::size_t readable, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        void const* data = nullptr;
        std::size_t size = 0;
        while (readable > 0) {
            if (pa_stream_peek(stream, &data, &size) < 0) {
                self->fail(StreamFailed);
                return;
            }
            if (size == 0) {
                break;
            }
            // A hole (data == nullptr) carries no sound; it is dropped like the data.
            if (data && !self->finished && self->listener.data) {
                self->listener.data(static_cast<char const*>(data), size);
            }
            pa_stream_drop(stream);
            readable -= std::min(readable, size);
        }
    }

    void openStream(std::string const& name)
    {
        pa_sample_spec const spec{pulseFormat(format.sampleFormat), format.rate, std::uint8_t(format.channels)};
        pa_channel_map map;
        pa_channel_map_init_auto(&map, format.channels, PA_CHANNEL_MAP_DEFAULT);
        stream = pa_stream_new(context, "Vezmora capture", &spec, &map);
        if (!stream) {
            fail(errorOf(pa_context_errno(context)));
            return;
        }
        pa_stream_set_state_callback(stream, &Impl::onStreamState, this);
        pa_stream_set_read_callback(stream, &Impl::onRead, this);
        pa_buffer_attr attributes;
        attributes.maxlength = std::uint32_t(-1);
        attributes.tlength = std::uint32_t(-1);
        attributes.prebuf = std::uint32_t(-1);
        attributes.minreq = std::uint32_t(-1);
        attributes.fragsize =
            format.fragmentFrames != 0
                ? std::uint32_t(format.fragmentFrames * pa_frame_size(&spec))
                : std::uint32_t(pa_usec_to_bytes(defaultFragmentMilliseconds * PA_USEC_PER_MSEC, &spec));
        auto const flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        if (pa_stream_connect_record(stream, name.c_str(), &attributes, flags) < 0) {
            fail(errorOf(pa_context_errno(context)));
        }
    }

    void start()
    {
        loop = CaptureLoop::acquire();
        loop->lock();
        try {
            connection = CaptureConnection::acquire(*loop);
        } catch (...) {
            loop->unlock();
            loop.reset();
            throw;
        }
        context = connection->context();
        if (refusal == 0) {
            gathering = format.fragmentFrames != 0
                            ? std::chrono::microseconds(std::uint64_t(format.fragmentFrames) * 1000000 / format.rate)
                            : std::chrono::milliseconds(defaultFragmentMilliseconds);
            // See CaptureLoop::addGathering.
            gathering /= 2;
            loop->addGathering(gathering);
        }
        // Every outcome, also that of a connection that is up already or failed to start, comes from the capture
        // thread.
        connection->join(this);
        loop->unlock();
    }

    void stop()
    {
        loop->lock();
        stopping = true;
        connection->leave(this);
        if (gathering.count() != 0) {
            loop->removeGathering(gathering);
        }
        endLookup();
        if (stream) {
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            auto const state = pa_stream_get_state(stream);
            if (state == PA_STREAM_CREATING || state == PA_STREAM_READY) {
                pa_stream_disconnect(stream);
            }
            pa_stream_unref(stream);
            stream = nullptr;
        }
        context = nullptr;
        // The last stream on the connection closes it.
        connection.reset();
        loop->unlock();
        // The last stream takes the capture thread with it.
        loop.reset();
    }
};

namespace {

void checkSource(CaptureSource const& source)
{
    if (source.kind != CaptureSource::Kind::DefaultSinkMonitor && source.text.empty()) {
        throw std::invalid_argument("The capture source name is empty.");
    }
}

} // namespace

CaptureStream::CaptureStream(std::string source, CaptureFormat const& format, CaptureListener listener)
    : CaptureStream(CaptureSource::named(std::move(source)), format, std::move(listener))
{}

CaptureStream::CaptureStream(CaptureSource source, CaptureFormat const& format, CaptureListener listener)
    : d(std::make_unique<Impl>())
{
    checkSource(source);
    if (!isSupportedCaptureFormat(format)) {
        throw std::invalid_argument("The capture format is not supported.");
    }
    d->source = std::move(source);
    d->format = format;
    d->listener = std::move(listener);
    d->start();
}

std::unique_ptr<CaptureStream> CaptureStream::refused(CaptureSource source, int error, CaptureListener listener)
{
    checkSource(source);
    auto impl = std::make_unique<Impl>();
    impl->source = std::move(source);
    impl->refusal = error != 0 ? error : StreamFailed;
    impl->listener.failed = std::move(listener.failed);
    impl->start();
    return std::unique_ptr<CaptureStream>(new CaptureStream(std::move(impl)));
}

CaptureStream::CaptureStream(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

CaptureStream::~CaptureStream()
{
    d->stop();
}

std::string const& CaptureStream::source() const
{
    return d->source.text;
}

CaptureFormat CaptureStream::format() const
{
    return d->format;
}

} // namespace platform::audio
