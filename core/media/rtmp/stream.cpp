/*
 * Connects to one server through librtmp, announces the stream's properties and then sends
 * packets. connectToHost() lets a Handshake do the connecting, and onConnected() sends the
 * metadata before `ready` goes out. Metadata and ordinary packets both leave through Impl::send(),
 * which reports failures with `error` and remembers the last timestamp. The librtmp handle is made
 * on the first connect and lives until the destructor.
 */
#include "core/media/rtmp/stream.h"

#include "core/media/rtmp/handshake.h"
#include "core/media/rtmp/packet.h"
#include "core/media/rtmp/packet_pool.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/metrics/action.h"

#include <librtmp/rtmp.h>

#include <QTextStream>

#include <stdexcept>

namespace core::network::rtmp {

namespace {

constexpr vz::log::Channel kModule = vz::log::Channel::Streaming;
constexpr int kMetadataChannel = 3;
constexpr unsigned char kDataMessage = 18;
constexpr std::int32_t kQualityDrivenAac = 3;

} // namespace

// setStreamOptions() relies on this to decide whether to send new metadata, so a field left out
// here could change without the server being told.
bool Stream::StreamOptions::operator==(StreamOptions const& other) const
{
    return videoBitrate == other.videoBitrate && frameRate == other.frameRate && audioBitrate == other.audioBitrate &&
           width == other.width && height == other.height && audioBitrateType == other.audioBitrateType;
}

struct Stream::Impl
{
    Stream* owner;
    StreamOptions options;
    core::media::rtmp::ServerInfo server;
    QSharedPointer<core::media::rtmp::PacketPool> pool;
    // Null until the first connectToHost(); send() treats that like a lost connection, and the
    // destructor has nothing to close.
    RTMP* handle = nullptr;
    ConnectionAbort abort;
    int messageStreamId = 0;
    // Stamped on metadata sent in mid-stream, so that it does not jump back to 0 among later
    // packets.
    std::int64_t lastTimestamp = 0;
    // Taken from the Handshake, which ends before the connection does. The members are destroyed
    // after the body of ~Stream(), so this reference is held until the handle is closed and freed.
    std::shared_ptr<LinkStrings const> linkStrings;

    void onConnected()
    {
        // Read before the metadata is sent, because send() addresses each packet to this message
        // stream.
        messageStreamId = handle->m_stream_id;
        VZ_LOG(P7::Debug, kModule) << "[RTMP] connected to server " << server.name << " stream id " << messageStreamId;
        // A server that took the connection but not the metadata is not ready: `error` alone goes out.
        if (sendMetaData())
            emit owner->ready(server);
    }

    // Whether the message went out.
    bool sendMetaData()
    {
        QSharedPointer<Packet> packet = pool->getPacket();
        packet->setStreamId(kMetadataChannel);
        packet->setPacketType(kDataMessage);
        packet->setTimestamp(static_cast<unsigned long long>(lastTimestamp));
        Packet& p = *packet;
        // The order is fixed: the command, the event name, then one AMF0 object. The byte 0x03
        // opens the object, the named values are its properties, and 00 00 09 (an empty name and
        // the end mark) closes it.
        p.encodeQString(QStringLiteral("@setDataFrame"));
        p.encodeQString(QStringLiteral("onMetaData"));
        p << static_cast<unsigned char>(0x03);
        p.encodeNamedNumber(QStringLiteral("duration"), 0);
        p.encodeNamedNumber(QStringLiteral("fileSize"), 0);
        p.encodeNamedNumber(QStringLiteral("width"), options.width);
        p.encodeNamedNumber(QStringLiteral("height"), options.height);
        p.encodeNamedNumber(QStringLiteral("videodatarate"), options.videoBitrate);
        p.encodeNamedNumber(QStringLiteral("framerate"), options.frameRate);
        p.encodeNamedNumber(QStringLiteral("videocodecid"), 7);
        p.encodeNamedNumber(QStringLiteral("audiocodecid"), 10);
        if (options.audioBitrateType != kQualityDrivenAac)
            p.encodeNamedNumber(QStringLiteral("audiodatarate"), options.audioBitrate);
        p.encodeNamedNumber(QStringLiteral("audiosamplerate"), 44100);
        p.encodeNamedNumber(QStringLiteral("audiosamplesize"), 16);
        p.encodeNamedNumber(QStringLiteral("audiochannels"), 2);
        p.encodeNamedBool(QStringLiteral("stereo"), true);
        p.encodeNamedString(QStringLiteral("encoder"), QStringLiteral("Vezmora"));
        p << static_cast<unsigned char>(0x00) << static_cast<unsigned char>(0x00) << static_cast<unsigned char>(0x09);
        VZ_LOG(P7::Debug, kModule) << "[RTMP] send metadata package " << server.name
                                   << " stream id: " << messageStreamId << " size: " << options.width << " "
                                   << options.height;
        bool sent = false;
        // send() can throw when the packet cannot be allocated; the pooled packet goes back on
        // that path as well.
        try {
            sent = send(*packet);
        } catch (...) {
            pool->release(packet);
            throw;
        }
        pool->release(packet);
        return sent;
    }

    // Emits `error` when the packet cannot go out; the last timestamp follows every packet handed in.
    bool send(Packet const& packet)
    {
        bool sent = false;
        if (handle && RTMP_IsConnected(handle)) {
            QSharedPointer<RTMPPacket> const rtmpPacket = packet.createRtmpPacket(messageStreamId);
            // The last argument, 0, tells librtmp not to queue the message as a call that awaits
            // an answer.
            sent = RTMP_SendPacket(handle, rtmpPacket.data(), 0) != 0;
            if (!sent) {
                emit owner->error(server);
                VZ_LOG(P7::Debug, kModule) << "sample can't be sent!";
            }
            // Taken over even when the send failed, as long as the connection was up before it.
            lastTimestamp = static_cast<std::int64_t>(packet.timestamp());
        } else {
            emit owner->error(server);
        }
        return sent;
    }
};

// The braces fill Impl's first four fields in the order of their declaration, so moving those
// fields means changing this list.
Stream::Stream(core::media::rtmp::ServerInfo const& server, StreamOptions const& options,
               QSharedPointer<core::media::rtmp::PacketPool> const& pool)
    : d(new Impl{this, options, server, pool})
{}

Stream::~Stream()
{
    if (!d->handle)
        return;
    // Also when the server has already closed the connection: closing frees the calls still waiting for an answer,
    // which freeing the handle does not.
    RTMP_Close(d->handle);
    RTMP_Free(d->handle);
}

void Stream::abort()
{
    // The socket as the connection registered it: the handle's own fields belong to the connecting or writing
    // thread.
    d->abort.abort();
}

void Stream::connectToHost()
{
    // A second call reuses the handle; only a newly allocated one is initialised.
    if (!d->handle) {
        d->handle = RTMP_Alloc();
        if (!d->handle) {
            emit error(d->server);
            return;
        }
        RTMP_Init(d->handle);
    }
    Handshake::ConnectionResult result;
    {
        Handshake handshake(d->server, d->handle, &d->abort);
        result = handshake.connect();
        // Fetched while the Handshake still exists, and after a failed attempt too, since the
        // handle stays until the destructor.
        d->linkStrings = handshake.linkStrings();
        core::metrics::Action(handshake.host(), core::metrics::ActionTrackingType::Invoke,
                              QStringLiteral("rtmp_server"));
    }
    switch (result) {
    case Handshake::ConnectionResult::Failed:
        emit error(d->server);
        break;
    case Handshake::ConnectionResult::Connected:
        d->onConnected();
        break;
    default:
        throw std::runtime_error("unsupported connection result type");
    }
}

// A null packet is ignored. The result of send() is dropped: the caller learns of a failure
// through `error`.
void Stream::write(QSharedPointer<Packet> const& packet)
{
    if (packet)
        d->send(*packet);
}

void Stream::setStreamOptions(StreamOptions const& options)
{
    if (options == d->options)
        return;
    // Stored first, because sendMetaData() reads them from here. They stay stored if sending
    // fails, so repeating the call with the same options sends nothing.
    d->options = options;
    d->sendMetaData();
}

core::media::rtmp::ServerInfo Stream::getHost() const
{
    return d->server;
}

bool Stream::operator==(core::media::rtmp::ServerInfo const& server) const
{
    return d->server == server;
}

int Stream::messageStreamId() const
{
    return d->messageStreamId;
}

} // namespace core::network::rtmp

#include "moc_stream.cpp"
