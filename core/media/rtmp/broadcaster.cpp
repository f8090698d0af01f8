#include "core/media/rtmp/broadcaster.h"

#include "core/media/rtmp/packet.h"
#include "core/media/rtmp/packet_factory.h"
#include "core/media/rtmp/packet_pool.h"
#include "core/media/rtmp/rtmp_log.h"
#include "core/media/rtmp/sample_stealer.h"
#include "core/media/rtmp/stream.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/log/logger.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/sample.h"
#include "libcore/misc/tsan_annotations.h"
#include "libcore/settings/rtmp_server_info.h"
#include "platform/codec/aac_encoder.h"
#include "platform/codec/h264_encoder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSize>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace core::media::rtmp {

namespace {

using network::rtmp::Stream;

constexpr vz::log::Channel kModule = vz::log::Channel::Streaming;

// How long a normal end waits for the pictures and sound still queued, and those the encoders still held, to be
// written; a server that reads nothing is then cut off.
constexpr unsigned long kEndWriteLimitMs = 1000;

std::int64_t steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One server being connected or connected. Its end, when the last sample event naming it is handled, closes the
// connection and reports the end of that broadcast.
struct StreamContext
{
    std::shared_ptr<Stream> stream;
    bool audioHeaderSent = false;
    // A server added while the broadcast runs joins mid-picture: its video waits for the next sequence header,
    // which the encoder sends with every key frame, so its first picture is a whole one.
    bool videoStarted = false;
    std::int64_t videoOffset = 0;
    std::int64_t audioOffset = 0;
    bool failed = false;
};

using ContextPointer = std::shared_ptr<StreamContext>;
using ContextMap = std::map<ServerInfo, ContextPointer>;

int rtmpEventType()
{
    static int const type = QEvent::registerEventType();
    return type;
}

class RtmpEvent : public QEvent
{
public:
    explicit RtmpEvent(int kind) : QEvent(static_cast<QEvent::Type>(rtmpEventType())), kind(kind) {}
    int const kind;
};

class ChangeStreamOptionsEvent : public RtmpEvent
{
public:
    explicit ChangeStreamOptionsEvent(Stream::StreamOptions options) : RtmpEvent(0), options(options) {}
    Stream::StreamOptions const options;
};

class SampleEvent : public RtmpEvent
{
public:
    SampleEvent(std::shared_ptr<core::media::Sample> sample, std::vector<ContextPointer> contexts, bool drained = false)
        : RtmpEvent(1), sample(std::move(sample)), contexts(std::move(contexts)), drained(drained)
    {}
    std::shared_ptr<core::media::Sample> const sample;
    std::vector<ContextPointer> const contexts;
    // Out of the encoders of a broadcast that has ended: it does not count towards the queue of the next one.
    bool const drained;
};

// Where one pair of encoders delivers. While they run, to the servers connected when each sample comes out; once
// the broadcast they serve has been stopped on purpose, to the servers it had then, until the encoders have handed
// out what they still held; once they are given up, nowhere.
struct EncoderSink
{
    std::mutex lock;
    enum class Mode
    {
        Live,
        Draining,
        Closed,
    };
    Mode mode = Mode::Live;
    std::vector<ContextPointer> contexts;
};
using SinkPointer = std::shared_ptr<EncoderSink>;

// A connection made; the stream tells it from a later connection to the same server (the entry was removed and
// added again meanwhile), for which the report is not meant. The event holds it, so that no later stream can take
// its address before the event is handled.
class StreamReadyEvent : public RtmpEvent
{
public:
    StreamReadyEvent(ServerInfo server, std::shared_ptr<Stream const> stream)
        : RtmpEvent(3), server(std::move(server)), stream(std::move(stream))
    {}
    ServerInfo const server;
    std::shared_ptr<Stream const> const stream;
};

class ErrorEvent : public RtmpEvent
{
public:
    ErrorEvent() : RtmpEvent(2) {}
};

// Ends the thread's loop once the events before it are handled.
class EndEvent : public RtmpEvent
{
public:
    EndEvent() : RtmpEvent(5) {}
};

// Raises the value to `candidate` unless it is higher already.
void raiseTo(std::atomic<std::int64_t>& value, std::int64_t candidate)
{
    std::int64_t current = value.load();
    while (current < candidate && !value.compare_exchange_weak(current, candidate)) {
    }
}

bool isSequenceHeader(network::rtmp::Packet const& packet)
{
    return packet.size() >= 2 && packet[0] == 0x17 && packet[1] == 0x00;
}

// The H.264 encoder of the codec library this program is built with.
char const* const kVideoEncoderName = "libx264";

char const* propertyName(platform::codec::H264Property property)
{
    using platform::codec::H264Property;
    switch (property) {
    case H264Property::AllowFrameReordering:
        return "no frame reordering";
    case H264Property::RealTime:
        return "the preset";
    case H264Property::MaxKeyFrameInterval:
        return "the key-frame interval";
    case H264Property::MaxKeyFrameIntervalDuration:
        return "IDR key frames";
    case H264Property::MaxFrameDelayCount:
        return "the look-ahead";
    case H264Property::ExpectedFrameRate:
        return "the frame rate";
    case H264Property::AverageBitRate:
        return "the bit rate";
    case H264Property::ProfileLevel:
        return "the profile";
    case H264Property::EntropyMode:
        return "CABAC";
    }
    return "a setting";
}

platform::codec::AacRateControl rateControlOf(core::media::encoder::AACBitrateType type)
{
    using core::media::encoder::AACBitrateType;
    switch (type) {
    case AACBitrateType::LongTermAverage:
        return platform::codec::AacRateControl::LongTermAverage;
    case AACBitrateType::VariableConstrained:
        return platform::codec::AacRateControl::VariableConstrained;
    case AACBitrateType::Variable:
        return platform::codec::AacRateControl::Variable;
    default:
        return platform::codec::AacRateControl::Constant;
    }
}

} // namespace

class Broadcaster::Impl : public QThread, public SampleReceiver
{
public:
    explicit Impl(Broadcaster* owner);
    ~Impl() override;

    void handleAddServer(ServerInfo const& server);
    void handleRemoveServer(ServerInfo const& server);
    void setOptions(unsigned int videoBitrate, QSize const& size, unsigned int fps,
                    core::media::encoder::AACEncoderOptions const& audio);
    void setPauseStreaming(bool pause);

    // From the stealer and the encoders, on their threads.
    void onSample(core::media::Sample* sample) override;
    void onError();

    bool event(QEvent* event) override;

    Broadcaster* const owner;
    std::atomic<bool> grabbing{false};
    std::atomic<bool> paused{false};
    std::unique_ptr<SampleStealer> stealer;

protected:
    void run() override;

private:
    struct Options
    {
        unsigned int videoBitrate = 0;
        int width = -1;
        int height = -1;
        unsigned int fps = 0;
        core::media::encoder::AACEncoderOptions audio{};

        bool operator==(Options const& other) const
        {
            return videoBitrate == other.videoBitrate && width == other.width && height == other.height &&
                   fps == other.fps && audio.bitrateType == other.audio.bitrateType &&
                   audio.bitRate == other.audio.bitRate && audio.vbrQuality == other.audio.vbrQuality;
        }
        Stream::StreamOptions streamOptions() const
        {
            Stream::StreamOptions options;
            options.videoBitrate = videoBitrate;
            options.frameRate = fps;
            options.audioBitrate = audio.bitRate;
            options.width = width;
            options.height = height;
            options.audioBitrateType = static_cast<std::int32_t>(audio.bitrateType);
            return options;
        }
    };

    ContextPointer makeContext(ServerInfo const& server, std::shared_ptr<Stream> stream);
    // One connecting thread's work: the connection and handshake, then the report.
    void connectStream(ServerInfo const& server, std::shared_ptr<Stream> const& stream);
    // Joins the connecting threads that have ended (all of them with `all`, which waits for them).
    void joinConnectors(bool all);
    void onStreamReady(ServerInfo const& server, Stream const* stream);
    // For that server's current stream only: a report of a stream given up before is not an error of the broadcast.
    // The stream is the one that reports (alive meanwhile), so its address names it.
    void streamError(ServerInfo const& server, Stream const* stream);
    // Encoders taken out under the encoder lock, to be destroyed once it is released: the H.264 encoder's end joins
    // its thread, which may be in the middle of a picture, and the video and audio threads would wait for that.
    // Holders declare one before the lock they take, so that it goes after the lock is released.
    struct RetiredEncoders
    {
        RetiredEncoders() = default;
        RetiredEncoders(RetiredEncoders&&) = default;
        RetiredEncoders& operator=(RetiredEncoders&& other)
        {
            close();
            h264 = std::move(other.h264);
            aac = std::move(other.aac);
            sink = std::move(other.sink);
            return *this;
        }
        // Whatever comes out of the encoders while they end goes nowhere.
        ~RetiredEncoders() { close(); }
        void close()
        {
            if (sink) {
                std::unique_lock<std::mutex> lock(sink->lock);
                sink->mode = EncoderSink::Mode::Closed;
                sink->contexts.clear();
            }
            h264.reset();
            aac.reset();
        }
        std::unique_ptr<platform::codec::H264Encoder> h264;
        std::unique_ptr<platform::codec::AacEncoder> aac;
        SinkPointer sink;
    };
    // Encoders of a broadcast stopped on purpose, handed to the thread with the servers it had, which are to get
    // what the encoders still hold.
    class DrainEvent : public RtmpEvent
    {
    public:
        DrainEvent(RetiredEncoders encoders, bool endAfter)
            : RtmpEvent(4), encoders(std::move(encoders)), endAfter(endAfter)
        {}
        RetiredEncoders encoders;
        // The thread's loop ends once what the encoders still held has been written.
        bool const endAfter;
    };
    // Encoder lock held, streams lock not: the encoders stop taking frames and sound and are taken out; what they
    // still hold goes to `servers` (unless there are none), handed to the thread with them (see handleDrain). What
    // comes back is for the caller to destroy once the lock is released: nothing when the thread has them. With
    // `endAfter` the thread's loop ends once all that is written.
    RetiredEncoders stopAndDrain(std::vector<ContextPointer> servers, bool endAfter = false);
    // Encoder lock held: from now on the encoders' output goes to these servers, whatever connects or leaves
    // meanwhile; none turns it back to the connected servers.
    void drainTo(std::vector<ContextPointer> servers);
    // On the thread: the encoders hand out what they still hold, and end.
    void handleDrain(RetiredEncoders& encoders, bool endAfter);
    // Encoder lock held. Each answers the encoders it replaced or stopped.
    RetiredEncoders takeEncoders();
    RetiredEncoders startGrabbing();
    RetiredEncoders stopGrabbing();
    void resetTimeline();
    void endPause();
    void openVideoEncoder();
    void openAudioEncoder();
    void encodeVideo(core::media::Sample const& sample);
    void encodeAudio(core::media::Sample* sample);
    // The encoders' output, as samples for the thread.
    void onEncodedVideo(platform::codec::H264AccessUnit const& unit, SinkPointer const& sink);
    void onEncodedAudio(std::uint8_t const* data, std::size_t size, std::int64_t timestampMs, SinkPointer const& sink);
    // The sample of a draining sink goes to its servers and true comes back; false leaves it to the live path.
    bool deliverToSink(std::unique_ptr<core::media::Sample>& sample, SinkPointer const& sink);
    void post(std::shared_ptr<core::media::Sample> sample);
    void reportQueueLength();
    // Qt's event queue hands the event over under a lock of its own, which ThreadSanitizer cannot see.
    void postToThread(RtmpEvent* event)
    {
        core::misc::tsan::release(event);
        QCoreApplication::postEvent(this, event);
    }

    void handleChangeEncoder(Stream::StreamOptions const& options);
    void handleError();
    // The connected servers and those still connecting go (their connections are ended), the encoders stop and the
    // timeline starts again.
    void dropAllServers();
    // Streams lock held: every context, active and pending, moved into `ending`; the pending ones' streams, whose
    // connections are to be ended once the lock is released, into `aborting`.
    void takeAllContexts(ContextMap& ending, std::vector<std::shared_ptr<Stream>>& aborting);
    void handleSample(SampleEvent const& event);
    void send(ContextPointer const& context, QSharedPointer<network::rtmp::Packet> const& packet,
              std::int64_t timestamp);

    std::atomic<std::int64_t> lastEncodedVideoTime{0};
    std::atomic<std::int64_t> lastEncodedAudioTime{0};
    std::atomic<std::int64_t> lastQueuedTime{0};
    std::atomic<std::int64_t> lastSentTime{0};
    std::atomic<std::int64_t> timeOffset{0};

    // Standard mutexes, which ThreadSanitizer sees (Qt's are inside a library it does not).
    mutable std::mutex streamsMutex;
    std::mutex encoderMutex;

    QSharedPointer<PacketPool> pool;
    QSharedPointer<PacketFactory> factory;
    ContextMap pending;
    ContextMap active;
    // Every stream still alive, for the end.
    std::vector<std::weak_ptr<Stream>> streams;
    // The threads that connect to a server, each until its handshake ends; made and joined on the UI thread.
    struct Connector
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Connector> connectors;

    Options options;
    // The H.264 encoder's thread delivers into onSample; its end waits for that thread.
    std::unique_ptr<platform::codec::H264Encoder> h264;
    std::unique_ptr<platform::codec::AacEncoder> aac;
    SinkPointer sink;
    std::int64_t videoBase = -1;
    std::int64_t pauseStart = -1;
};

Broadcaster::Impl::Impl(Broadcaster* owner) : owner(owner), pool(QSharedPointer<PacketPool>::create())
{
    stealer = std::make_unique<SampleStealer>(this, owner);
    installRtmpLog();
    moveToThread(this);
    start();
}

Broadcaster::Impl::~Impl()
{
    // A server that does not answer a connecting thread would hold it for seconds: connections still being made are
    // given up.
    {
        std::vector<std::shared_ptr<Stream>> connecting;
        {
            std::unique_lock<std::mutex> lock(streamsMutex);
            for (auto const& entry : pending)
                connecting.push_back(entry.second->stream);
        }
        for (auto const& stream : connecting)
            stream->abort();
    }
    joinConnectors(true);
    // The servers still connected get what is queued for them and what the encoders still hold, as when the last
    // one is removed, unless a write takes too long: a write blocked on a server that reads nothing would keep the
    // thread from ending, so every stream, also those of servers removed before, is cut off then.
    {
        RetiredEncoders stopped;
        std::unique_lock<std::mutex> encoderLock(encoderMutex);
        std::vector<ContextPointer> connected;
        {
            std::unique_lock<std::mutex> lock(streamsMutex);
            for (auto const& entry : active)
                connected.push_back(entry.second);
        }
        stopped = stopAndDrain(std::move(connected), true);
    }
    if (!wait(kEndWriteLimitMs)) {
        {
            std::unique_lock<std::mutex> lock(streamsMutex);
            for (std::weak_ptr<Stream> const& made : streams)
                if (auto const stream = made.lock())
                    stream->abort();
        }
        quit();
        wait();
    }
    // Encoders whose drain the thread did not reach end here, their output going nowhere, while this object is whole.
    QCoreApplication::removePostedEvents(this, rtmpEventType());
    {
        // The thread has ended; the lock only lets ThreadSanitizer see that (Qt's wait is in a library it cannot
        // see).
        RetiredEncoders const ending = [this] {
            std::unique_lock<std::mutex> lock(encoderMutex);
            return takeEncoders();
        }();
    }
    {
        std::unique_lock<std::mutex> lock(streamsMutex);
        pending.clear();
        active.clear();
    }
    stealer.reset();
    factory.reset();
    pool.reset();
}

void Broadcaster::Impl::run()
{
    P7::Logger::registerThread(QStringLiteral("RTMP Broadcaster"));
    VZ_LOG(P7::Debug, kModule) << "Start RTMP Broadcaster Thread";
    exec();
    VZ_LOG(P7::Debug, kModule) << "Exit Event Loop RTMP Broadcaster Thread";
    dropAllServers();
    VZ_LOG(P7::Debug, kModule) << "Stop RTMP Broadcaster Thread";
    P7::Logger::unregisterThread();
}

ContextPointer Broadcaster::Impl::makeContext(ServerInfo const& server, std::shared_ptr<Stream> stream)
{
    // The context's end reports the end of the broadcast to that server, on whichever thread lets go of it last.
    QPointer<Broadcaster> broadcaster(owner);
    addRtmpLogSecret(server.streamKey);
    addRtmpLogSecret(server.password);
    auto context = ContextPointer(new StreamContext, [broadcaster, server](StreamContext* ending) {
        delete ending;
        VZ_LOG(P7::Trace, kModule) << "Destroyed broadcast to server: " << server.name;
        removeRtmpLogSecret(server.streamKey);
        removeRtmpLogSecret(server.password);
        if (broadcaster)
            emit broadcaster->broadcastingEnds(server);
    });
    context->stream = std::move(stream);
    return context;
}

void Broadcaster::Impl::handleAddServer(ServerInfo const& server)
{
    {
        std::unique_lock<std::mutex> lock(streamsMutex);
        if (active.count(server) != 0 || pending.count(server) != 0)
            return;
    }
    joinConnectors(false);
    VZ_LOG(P7::Trace, kModule) << "Starting broadcast to server: " << server.name;
    try {
        Options current;
        {
            std::unique_lock<std::mutex> lock(encoderMutex);
            current = options;
        }
        auto stream = std::make_shared<Stream>(server, current.streamOptions(), pool);
        ContextPointer context = makeContext(server, stream);
        {
            std::unique_lock<std::mutex> lock(streamsMutex);
            pending[server] = context;
            streams.erase(std::remove_if(streams.begin(), streams.end(),
                                         [](std::weak_ptr<Stream> const& made) { return made.expired(); }),
                          streams.end());
            streams.push_back(stream);
        }
        Stream const* const made = stream.get();
        QObject::connect(
            stream.get(), &Stream::error, stream.get(),
            [this, made](ServerInfo const& failed) { streamError(failed, made); }, Qt::DirectConnection);
        context.reset();
        // The connection and its handshake wait on the server (seconds for one that does not answer): they run on
        // a thread of their own, so that neither the caller nor the broadcast to the other servers waits.
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([this, server, stream, done] {
            connectStream(server, stream);
            *done = true;
        });
        connectors.push_back(Connector{std::move(thread), std::move(done)});
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, kModule) << "Starting broadcast to server " << server.name << " failed: " << e.what();
        {
            std::unique_lock<std::mutex> lock(streamsMutex);
            pending.erase(server);
        }
        emit owner->errorBeginningBroadcasting(server);
    }
}

void Broadcaster::Impl::connectStream(ServerInfo const& server, std::shared_ptr<Stream> const& stream)
{
    P7::Logger::registerThread(QStringLiteral("RTMP Connect"));
    // librtmp's lines while connecting may name the key; they are masked until the handshake is over, also when
    // the broadcast was given up meanwhile.
    addRtmpLogSecret(server.streamKey);
    addRtmpLogSecret(server.password);
    // The stream reports on this thread, before connectToHost() returns; the broadcaster thread takes over the
    // connected stream only after that, through an event of its own, so that nothing here runs beside its writes.
    bool ready = false;
    QMetaObject::Connection const readyConnection = QObject::connect(
        stream.get(), &Stream::ready, stream.get(), [&ready](ServerInfo const&) { ready = true; },
        Qt::DirectConnection);
    try {
        stream->connectToHost();
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, kModule) << "Connecting to server " << server.name << " failed: " << e.what();
        ready = false;
        streamError(server, stream.get());
    }
    QObject::disconnect(readyConnection);
    if (ready)
        postToThread(new StreamReadyEvent(server, stream));
    removeRtmpLogSecret(server.streamKey);
    removeRtmpLogSecret(server.password);
    P7::Logger::unregisterThread();
}

void Broadcaster::Impl::joinConnectors(bool all)
{
    auto const end = std::partition(connectors.begin(), connectors.end(),
                                    [all](Connector const& connector) { return !all && !*connector.done; });
    for (auto it = end; it != connectors.end(); ++it)
        it->thread.join();
    connectors.erase(end, connectors.end());
}

void Broadcaster::Impl::onStreamReady(ServerInfo const& server, Stream const* stream)
{
    ContextPointer context;
    {
        std::unique_lock<std::mutex> lock(streamsMutex);
        auto const found = pending.find(server);
        if (found == pending.end() || found->second->stream.get() != stream)
            return;
        context = found->second;
        // It joins the broadcast now, not when it was added: its first packets are stamped from about 0.
        context->videoOffset = context->audioOffset = lastEncodedVideoTime.load();
        active[server] = context;
        pending.erase(found);
    }
    // Options changed while it connected reach it as fresh metadata before any packet (the same do nothing).
    Options current;
    {
        std::unique_lock<std::mutex> lock(encoderMutex);
        current = options;
    }
    context->stream->setStreamOptions(current.streamOptions());
    context.reset();
    VZ_LOG(P7::Trace, kModule) << "Started broadcast to server: " << server.name;
    emit owner->broadcastingBegins(server);
    RetiredEncoders replaced;
    try {
        std::unique_lock<std::mutex> lock(encoderMutex);
        replaced = startGrabbing();
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, kModule) << "Start grabbing: " << server.name << " (" << e.what() << ")";
        {
            RetiredEncoders stopped;
            std::unique_lock<std::mutex> lock(encoderMutex);
            stopped = stopGrabbing();
        }
        emit owner->error();
        ContextMap ending;
        std::vector<std::shared_ptr<Stream>> aborting;
        {
            std::unique_lock<std::mutex> lock(streamsMutex);
            takeAllContexts(ending, aborting);
        }
        for (auto const& stream : aborting)
            stream->abort();
    }
}

void Broadcaster::Impl::takeAllContexts(ContextMap& ending, std::vector<std::shared_ptr<Stream>>& aborting)
{
    ending.swap(active);
    for (auto& entry : pending) {
        aborting.push_back(entry.second->stream);
        ending.emplace(entry.first, std::move(entry.second));
    }
    pending.clear();
}

void Broadcaster::Impl::streamError(ServerInfo const& server, Stream const* stream)
{
    ContextPointer ending;
    std::unique_lock<std::mutex> lock(streamsMutex);
    auto const waiting = pending.find(server);
    if (waiting != pending.end() && waiting->second->stream.get() == stream) {
        ending = waiting->second;
        pending.erase(waiting);
    }
    auto const found = active.find(server);
    if (found != active.end() && found->second->stream.get() == stream) {
        found->second->failed = true;
        ending = found->second;
        active.erase(found);
        VZ_LOG(P7::Error, kModule) << "Stream error when connecting to server: " << server.name;
    }
    lock.unlock();
    if (!ending)
        return;
    emit owner->errorBeginningBroadcasting(server);
    // The context may end here, which closes its connection: the stream that reported the error is still held by
    // its caller (the connecting thread or the event being written), so it does not go inside its own call.
    ending.reset();
}

void Broadcaster::Impl::handleRemoveServer(ServerInfo const& server)
{
    ContextPointer ending;
    ContextPointer connecting;
    {
        RetiredEncoders stopped;
        // The encoder lock first: the last server leaves and the encoders stop in one step. Their output turns to
        // that server before it leaves the connected ones, so that no picture that comes out in between finds no
        // server.
        std::unique_lock<std::mutex> encoderLock(encoderMutex);
        ContextPointer last;
        {
            std::unique_lock<std::mutex> lock(streamsMutex);
            auto const found = active.find(server);
            if (found != active.end() && active.size() == 1)
                last = found->second;
        }
        if (last)
            drainTo({last});
        bool none = false;
        {
            std::unique_lock<std::mutex> lock(streamsMutex);
            auto const found = active.find(server);
            if (found != active.end()) {
                ending = found->second;
                active.erase(found);
            }
            auto const waiting = pending.find(server);
            if (waiting != pending.end()) {
                connecting = waiting->second;
                pending.erase(waiting);
            }
            none = active.empty();
        }
        // The last server's broadcast is stopped on purpose: it gets the pictures and sound still inside the
        // encoders. One removed while others go on gets none of them: the encoders keep running for the others
        // (also for one that connected just now).
        if (none) {
            std::vector<ContextPointer> servers;
            if (last)
                servers.push_back(last);
            stopped = stopAndDrain(std::move(servers));
            resetTimeline();
        } else if (last) {
            drainTo({});
        }
    }
    VZ_LOG(P7::Trace, kModule) << "Remove broadcast to server: " << server.name;
    // A server still connecting is given up: its connection ends at once, and its context here, which reports the
    // end of that broadcast.
    if (connecting) {
        connecting->stream->abort();
        connecting.reset();
    }
}

void Broadcaster::Impl::drainTo(std::vector<ContextPointer> servers)
{
    if (!sink)
        return;
    std::unique_lock<std::mutex> lock(sink->lock);
    sink->mode = servers.empty() ? EncoderSink::Mode::Live : EncoderSink::Mode::Draining;
    sink->contexts = std::move(servers);
}

Broadcaster::Impl::RetiredEncoders Broadcaster::Impl::stopAndDrain(std::vector<ContextPointer> servers, bool endAfter)
{
    if (servers.empty() || !sink) {
        if (endAfter)
            postToThread(new EndEvent);
        return stopGrabbing();
    }
    drainTo(std::move(servers));
    // Ended on the thread, not here: the caller (the UI thread, say) does not wait for the encoders.
    postToThread(new DrainEvent(stopGrabbing(), endAfter));
    return {};
}

void Broadcaster::Impl::handleDrain(RetiredEncoders& encoders, bool endAfter)
{
    SinkPointer const target = encoders.sink;
    if (encoders.aac && encoders.aac->isOpen()) {
        int const status = encoders.aac->flush([this, &target](platform::codec::AacPacket const& packet) {
            onEncodedAudio(packet.data, packet.size, packet.timestampMs, target);
        });
        if (status != 0)
            VZ_LOG(P7::Warning, kModule) << "AAC encoder: the last sound could not be encoded: " << status;
    }
    // Takes as long as coding the few pictures the encoder still holds; they are written by the events it posts,
    // after this one, each write under the stream's own time limits.
    if (encoders.h264 && encoders.h264->isOpen() && !encoders.h264->flush())
        VZ_LOG(P7::Warning, kModule) << "H.264 encoder: the last pictures could not be encoded";
    encoders.close();
    // Behind the samples the encoders posted.
    if (endAfter)
        postToThread(new EndEvent);
}

Broadcaster::Impl::RetiredEncoders Broadcaster::Impl::takeEncoders()
{
    RetiredEncoders taken;
    taken.h264 = std::move(h264);
    taken.aac = std::move(aac);
    taken.sink = std::move(sink);
    return taken;
}

Broadcaster::Impl::RetiredEncoders Broadcaster::Impl::startGrabbing()
{
    if (grabbing)
        return {};
    {
        std::unique_lock<std::mutex> lock(streamsMutex);
        if (active.empty())
            return {};
    }
    RetiredEncoders replaced = takeEncoders();
    sink = std::make_shared<EncoderSink>();
    openVideoEncoder();
    openAudioEncoder();
    if (!factory)
        factory = QSharedPointer<PacketFactory>::create(pool);
    grabbing = true;
    if (paused.exchange(false))
        endPause();
    return replaced;
}

void Broadcaster::Impl::openVideoEncoder()
{
    h264 = std::make_unique<platform::codec::H264Encoder>(
        [this, target = sink](platform::codec::H264AccessUnit&& unit) { onEncodedVideo(unit, target); },
        [](platform::codec::H264Failure failure) {
            VZ_LOG(P7::Warning, kModule) << (failure == platform::codec::H264Failure::Encode
                                                 ? "H.264 encoder: a frame was refused"
                                                 : "H.264 encoder: no output for a frame");
        });
    platform::codec::H264Settings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.bitRate = options.videoBitrate <= UINT_MAX / 1000 ? options.videoBitrate * 1000 : UINT_MAX;
    settings.frameRate = options.fps;
    VZ_LOG(P7::Info, kModule) << "Opening H.264 encoder " << kVideoEncoderName << " for " << settings.width << "x"
                              << settings.height;
    platform::codec::H264OpenResult const result = h264->open(kVideoEncoderName, settings);
    if (result.outcome == platform::codec::H264OpenResult::Opened) {
        for (platform::codec::H264Property property : result.refused)
            VZ_LOG(P7::Warning, kModule) << "H.264 encoder: runs without " << propertyName(property);
        return;
    }
    if (result.outcome == platform::codec::H264OpenResult::EncoderNotFound)
        VZ_LOG(P7::Error, kModule) << "H.264 encoder: no encoder " << kVideoEncoderName;
    else
        VZ_LOG(P7::Error, kModule) << "H.264 encoder: cannot open, status: " << result.status << " ("
                                   << QString::fromStdString(platform::codec::H264Encoder::errorText(result.status))
                                   << ")";
    // No pictures without an encoder: the broadcast ends.
    onError();
}

void Broadcaster::Impl::openAudioEncoder()
{
    platform::codec::AacSettings settings;
    settings.rateControl = rateControlOf(options.audio.bitrateType);
    settings.bitRate = options.audio.bitRate <= UINT_MAX / 1000 ? options.audio.bitRate * 1000 : UINT_MAX;
    settings.vbrQuality = options.audio.vbrQuality;
    aac = std::make_unique<platform::codec::AacEncoder>();
    platform::codec::AacOpenResult const result = aac->open(settings);
    if (!result.opened()) {
        // The broadcast goes on without sound, as it always has.
        VZ_LOG(P7::Error, kModule) << "AAC encoder: cannot open, status: "
                                   << (result.formatStatus != 0 ? result.formatStatus : result.createStatus);
        return;
    }
    if (result.rateStatus != 0)
        VZ_LOG(P7::Warning, kModule) << "AAC encoder: the rate was refused, the encoder runs at its default";
}

Broadcaster::Impl::RetiredEncoders Broadcaster::Impl::stopGrabbing()
{
    grabbing = false;
    return takeEncoders();
}

void Broadcaster::Impl::resetTimeline()
{
    lastEncodedVideoTime = 0;
    lastEncodedAudioTime = 0;
    videoBase = -1;
    pauseStart = -1;
    timeOffset = 0;
    // The next broadcast counts from 0 again.
    lastQueuedTime = 0;
    lastSentTime = 0;
}

void Broadcaster::Impl::endPause()
{
    if (pauseStart > 0)
        timeOffset -= steadyNowMs() - pauseStart;
    pauseStart = -1;
}

void Broadcaster::Impl::setOptions(unsigned int videoBitrate, QSize const& size, unsigned int fps,
                                   core::media::encoder::AACEncoderOptions const& audio)
{
    Options next;
    next.videoBitrate = videoBitrate;
    next.width = size.width();
    next.height = size.height();
    next.fps = fps;
    next.audio = audio;
    {
        RetiredEncoders stopped;
        std::unique_lock<std::mutex> lock(encoderMutex);
        if (next == options)
            return;
        options = next;
        stopped = stopGrabbing();
    }
    postToThread(new ChangeStreamOptionsEvent(next.streamOptions()));
    RetiredEncoders replaced;
    std::unique_lock<std::mutex> lock(encoderMutex);
    replaced = startGrabbing();
}

void Broadcaster::Impl::setPauseStreaming(bool pause)
{
    {
        std::unique_lock<std::mutex> lock(streamsMutex);
        if (active.empty())
            return;
    }
    std::unique_lock<std::mutex> lock(encoderMutex);
    if (paused.exchange(pause) == pause)
        return;
    if (pause)
        pauseStart = steadyNowMs();
    else
        endPause();
}

void Broadcaster::Impl::onSample(core::media::Sample* raw)
{
    std::shared_ptr<core::media::Sample> sample(raw);
    if (!sample || !grabbing)
        return;
    {
        std::unique_lock<std::mutex> lock(streamsMutex);
        if (active.empty())
            return;
    }
    switch (sample->type) {
    case core::media::SampleType::Audio: {
        std::unique_lock<std::mutex> lock(encoderMutex);
        encodeAudio(sample.get());
        return;
    }
    case core::media::SampleType::Video: {
        std::unique_lock<std::mutex> lock(encoderMutex);
        if (!h264 || !grabbing)
            return;
        std::int64_t const timestamp = sample->timestamp.count();
        if (videoBase == -1)
            videoBase = timestamp;
        sample->timestamp = std::chrono::milliseconds(timestamp - videoBase + timeOffset.load());
        encodeVideo(*sample);
        return;
    }
    case core::media::SampleType::EncodedAudio:
        // The encoder's start-up packets are stamped before the broadcast's first picture: no sound of it.
        if (sample->timestamp.count() < 0)
            return;
        lastEncodedAudioTime = sample->timestamp.count();
        post(std::move(sample));
        return;
    case core::media::SampleType::EncodedVideo:
        lastEncodedVideoTime = sample->timestamp.count();
        post(std::move(sample));
        return;
    default:
        return;
    }
}

void Broadcaster::Impl::encodeAudio(core::media::Sample* sample)
{
    if (!aac || !grabbing)
        return;
    std::int64_t const timestamp = sample->timestamp.count();
    if (videoBase == -1 || static_cast<std::uint64_t>(timestamp) < static_cast<std::uint64_t>(videoBase)) {
        VZ_LOG(P7::Debug, kModule) << "Ignore audio:" << timestamp;
        return;
    }
    // Sound and pictures are stamped by the same clock, so both are counted from the first picture: counted from
    // its own first block, the sound would run ahead of the pictures by up to a frame.
    sample->timestamp = std::chrono::milliseconds(timestamp - videoBase + timeOffset.load());
    if (!aac->isOpen())
        return;
    // Whole frames only; the bytes are interleaved float stereo.
    std::size_t const frames = std::size_t(sample->length() / (sizeof(float) * platform::codec::AacEncoder::channels));
    int const status = aac->encode(reinterpret_cast<float const*>(sample->data()), frames, sample->timestamp.count(),
                                   [this](std::uint8_t const* data, std::size_t size, std::int64_t packetTime) {
                                       onEncodedAudio(data, size, packetTime, sink);
                                   });
    if (status != 0)
        VZ_LOG(P7::Warning, kModule) << "AAC encoder error: " << status;
}

void Broadcaster::Impl::encodeVideo(core::media::Sample const& sample)
{
    // The stealer's frames are 32-bit images (B, G, R, A in memory), kept, not copied, until the encoder has
    // taken their pixels.
    if (!sample.image)
        return;
    QImage const& image = sample.image->image();
    if (image.depth() != 32)
        return;
    platform::codec::H264Picture picture;
    picture.bgra = image.constBits();
    picture.stride = image.bytesPerLine();
    picture.width = image.width();
    picture.height = image.height();
    picture.owner = sample.image;
    picture.timestampMs = sample.timestamp.count();
    if (h264->encode(std::move(picture)) == platform::codec::H264Encoder::Queued::DroppedOldest)
        VZ_LOG(P7::Debug, kModule) << "H.264 encoder: the oldest waiting frame was dropped";
}

void Broadcaster::Impl::onEncodedVideo(platform::codec::H264AccessUnit const& unit, SinkPointer const& target)
{
    auto sample = std::make_unique<core::media::Sample>(std::uint64_t(unit.annexB.size()));
    std::memcpy(sample->data(), unit.annexB.data(), unit.annexB.size());
    sample->type = core::media::SampleType::EncodedVideo;
    sample->timestamp = std::chrono::milliseconds(unit.timestampMs);
    sample->duration = std::chrono::milliseconds(0);
    if (!deliverToSink(sample, target))
        onSample(sample.release());
}

void Broadcaster::Impl::onEncodedAudio(std::uint8_t const* data, std::size_t size, std::int64_t timestampMs,
                                       SinkPointer const& target)
{
    auto sample = std::make_unique<core::media::Sample>(std::uint64_t(size));
    std::memcpy(sample->data(), data, size);
    sample->type = core::media::SampleType::EncodedAudio;
    sample->timestamp = std::chrono::milliseconds(timestampMs);
    sample->duration = std::chrono::milliseconds(0);
    if (!deliverToSink(sample, target))
        onSample(sample.release());
}

bool Broadcaster::Impl::deliverToSink(std::unique_ptr<core::media::Sample>& sample, SinkPointer const& target)
{
    if (!target)
        return false;
    std::unique_lock<std::mutex> lock(target->lock);
    switch (target->mode) {
    case EncoderSink::Mode::Live:
        return false;
    case EncoderSink::Mode::Closed:
        return true;
    case EncoderSink::Mode::Draining:
        break;
    }
    // The encoder's start-up packets are stamped before the broadcast's first picture, as on the live path.
    if (sample->timestamp.count() >= 0 && !target->contexts.empty())
        postToThread(new SampleEvent(std::shared_ptr<core::media::Sample>(sample.release()), target->contexts, true));
    return true;
}

void Broadcaster::Impl::post(std::shared_ptr<core::media::Sample> sample)
{
    std::int64_t const timestamp = sample->timestamp.count();
    {
        std::unique_lock<std::mutex> lock(streamsMutex);
        std::vector<ContextPointer> contexts;
        contexts.reserve(active.size());
        for (auto const& entry : active)
            contexts.push_back(entry.second);
        postToThread(new SampleEvent(std::move(sample), std::move(contexts)));
    }
    // Pictures come out of their encoder later than the sound of the same moment out of its own, so the two
    // streams of samples interleave out of time order; the newest time either has reached is what is queued.
    raiseTo(lastQueuedTime, timestamp);
    reportQueueLength();
}

void Broadcaster::Impl::reportQueueLength()
{
    auto const queued = static_cast<std::uint64_t>(lastQueuedTime.load());
    auto const sent = static_cast<std::uint64_t>(lastSentTime.load());
    if (queued >= sent)
        emit owner->queueLengthChanged(queued - sent);
}

void Broadcaster::Impl::onError()
{
    postToThread(new ErrorEvent);
}

bool Broadcaster::Impl::event(QEvent* event)
{
    core::misc::tsan::acquire(event);
    if (event->type() != rtmpEventType())
        return QThread::event(event);
    try {
        auto const* rtmpEvent = static_cast<RtmpEvent const*>(event);
        switch (rtmpEvent->kind) {
        case 0:
            handleChangeEncoder(static_cast<ChangeStreamOptionsEvent const*>(rtmpEvent)->options);
            break;
        case 1:
            handleSample(*static_cast<SampleEvent const*>(rtmpEvent));
            reportQueueLength();
            break;
        case 2:
            handleError();
            break;
        case 3: {
            auto const* ready = static_cast<StreamReadyEvent const*>(rtmpEvent);
            onStreamReady(ready->server, ready->stream.get());
            break;
        }
        case 4:
            handleDrain(static_cast<DrainEvent*>(event)->encoders, static_cast<DrainEvent*>(event)->endAfter);
            break;
        case 5:
            quit();
            break;
        default:
            break;
        }
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, kModule) << "Broadcast failed: " << e.what();
        emit owner->error();
    }
    return true;
}

void Broadcaster::Impl::handleChangeEncoder(Stream::StreamOptions const& streamOptions)
{
    std::vector<std::pair<ServerInfo, ContextPointer>> contexts;
    {
        std::unique_lock<std::mutex> lock(streamsMutex);
        contexts.assign(active.begin(), active.end());
    }
    for (auto const& entry : contexts) {
        VZ_LOG(P7::Trace, kModule) << "Change encoder: " << entry.first.name << " " << streamOptions.width << "x"
                                   << streamOptions.height;
        entry.second->stream->setStreamOptions(streamOptions);
    }
}

void Broadcaster::Impl::handleError()
{
    emit owner->error();
    VZ_LOG(P7::Error, kModule) << "Media callback error";
    dropAllServers();
}

void Broadcaster::Impl::dropAllServers()
{
    // Each context ends when the last queued sample that names it has been handled, reporting the end then.
    ContextMap ending;
    std::vector<std::shared_ptr<Stream>> aborting;
    {
        std::unique_lock<std::mutex> lock(streamsMutex);
        takeAllContexts(ending, aborting);
    }
    for (auto const& stream : aborting)
        stream->abort();
    aborting.clear();
    ending.clear();
    RetiredEncoders stopped;
    std::unique_lock<std::mutex> lock(encoderMutex);
    stopped = stopGrabbing();
    resetTimeline();
}

void Broadcaster::Impl::send(ContextPointer const& context, QSharedPointer<network::rtmp::Packet> const& packet,
                             std::int64_t timestamp)
{
    packet->setTimestamp(static_cast<unsigned long long>(timestamp));
    context->stream->write(packet);
}

void Broadcaster::Impl::handleSample(SampleEvent const& event)
{
    core::media::Sample* const sample = event.sample.get();
    if (!event.drained)
        raiseTo(lastSentTime, sample->timestamp.count());
    if (!factory)
        return;
    QList<QSharedPointer<network::rtmp::Packet>> const packets = factory->parse(sample);
    bool const audio = sample->type == core::media::SampleType::EncodedAudio;
    for (auto const& packet : packets) {
        auto const t = static_cast<std::int64_t>(packet->timestamp());
        for (ContextPointer const& context : event.contexts) {
            if (context->failed)
                continue;
            if (audio) {
                if (!context->audioHeaderSent) {
                    if (auto header = factory->audioKeyFrame()) {
                        send(context, header, lastEncodedAudioTime.load() - context->audioOffset);
                        context->audioHeaderSent = true;
                    }
                }
                if (!context->failed)
                    send(context, packet, t - context->audioOffset);
            } else {
                if (!context->videoStarted && isSequenceHeader(*packet))
                    context->videoStarted = true;
                if (context->videoStarted)
                    send(context, packet, t - context->videoOffset);
            }
        }
    }
    for (auto const& packet : packets)
        pool->release(packet);
}

Broadcaster::Broadcaster() : d(std::make_unique<Impl>(this))
{
    qRegisterMetaType<ServerInfo>("core::media::rtmp::ServerInfo");
}

Broadcaster::~Broadcaster()
{
    d.reset();
}

void Broadcaster::addServer(ServerInfo const& server)
{
    d->handleAddServer(server);
}

void Broadcaster::removeServer(ServerInfo const& server)
{
    d->handleRemoveServer(server);
}

void Broadcaster::setOptions(unsigned int videoBitrate, QSize const& size, unsigned int fps,
                             core::media::encoder::AACEncoderOptions const& audio)
{
    d->setOptions(videoBitrate, size, fps, audio);
}

void Broadcaster::setPauseStreaming(bool pause)
{
    d->setPauseStreaming(pause);
}

bool Broadcaster::isStreamingPaused() const
{
    return !d->paused;
}

bool Broadcaster::isGrabbing() const
{
    return d->grabbing && !d->paused;
}

SampleStealer* Broadcaster::getSampleStealer()
{
    return d->stealer.get();
}

} // namespace core::media::rtmp

#include "moc_broadcaster.cpp"
