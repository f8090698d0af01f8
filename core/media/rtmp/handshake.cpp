#include "core/media/rtmp/handshake.h"

#include "core/media/rtmp/librtmp_text.h"

#include <librtmp/log.h>
#include <librtmp/rtmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace core::network::rtmp {

namespace {

using detail::aval;
using detail::utf8UpToNul;

constexpr int kTimeoutSeconds = 5;
char const kFlashVersion[] = "FMLE/3.0 (compatible; FMSc/1.0)";

// librtmp's URL syntax goes on after a space with "name=value" options; an address never needs one.
bool hasSpaceOrControl(QByteArray const& url)
{
    return std::any_of(url.begin(), url.end(), [](char c) {
        auto const u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

// librtmp takes any other scheme for plain RTMP after a warning; an address meant for something else is refused.
bool hasRtmpScheme(QByteArray const& url)
{
    int const end = url.indexOf("://");
    if (end <= 0)
        return false;
    QByteArray const scheme = url.left(end).toLower();
    for (char const* known : {"rtmp", "rtmpt", "rtmpe", "rtmpte", "rtmps", "rtmpts"}) {
        if (scheme == known)
            return true;
    }
    return false;
}

// A TCP connection to the parsed host within the time-out, made the way librtmp makes its own (IPv4, the read time-out
// on the socket, no Nagle delay). librtmp's own connect() has no limit: a host that drops the connection request
// would hold the UI thread for the system's two minutes of retries.
// librtmp sends in chunks of 128 bytes, one send call each, unless told otherwise: a picture of a broadcast is
// then a hundred calls. The server is told of larger chunks first, as RTMP requires.
bool announceChunkSize(RTMP* r)
{
    constexpr int chunkSize = 4096;
    char body[RTMP_MAX_HEADER_SIZE + 4];
    RTMPPacket packet{};
    packet.m_nChannel = 0x02;
    packet.m_headerType = RTMP_PACKET_SIZE_LARGE;
    packet.m_packetType = RTMP_PACKET_TYPE_CHUNK_SIZE;
    packet.m_nTimeStamp = 0;
    packet.m_nInfoField2 = 0;
    packet.m_hasAbsTimestamp = 0;
    packet.m_body = body + RTMP_MAX_HEADER_SIZE;
    packet.m_nBodySize = 4;
    AMF_EncodeInt32(packet.m_body, packet.m_body + 4, chunkSize);
    if (!RTMP_SendPacket(r, &packet, FALSE))
        return false;
    r->m_outChunkSize = chunkSize;
    return true;
}

constexpr long kSendTimeoutSeconds = 30;

bool connectSocketWithin(RTMP* r, int seconds)
{
    QByteArray const host(r->Link.hostname.av_val, r->Link.hostname.av_len);
    if (host.isEmpty())
        return false;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.constData(), QByteArray::number(r->Link.port).constData(), &hints, &found) != 0 || !found) {
        RTMP_Log(RTMP_LOGERROR, "The RTMP server's host name cannot be resolved\n");
        return false;
    }
    int connected = -1;
    for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
        int const fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int const flags = fcntl(fd, F_GETFL);
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        bool ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        if (!ok && errno == EINPROGRESS) {
            auto const left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            ok = left.count() > 0 && poll(&p, 1, static_cast<int>(left.count())) == 1 &&
                 getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        if (ok) {
            fcntl(fd, F_SETFL, flags);
            connected = fd;
        } else {
            ::close(fd);
        }
    }
    freeaddrinfo(found);
    if (connected < 0) {
        RTMP_Log(RTMP_LOGERROR, "The RTMP server cannot be reached within %d s\n", seconds);
        return false;
    }
    timeval const timeout{seconds, 0};
    setsockopt(connected, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // A server that takes nothing for this long is gone. Shorter waits are the back-pressure the broadcast
    // measures and answers with a pause, at 15 s of waiting media.
    timeval const sendTimeout{kSendTimeoutSeconds, 0};
    setsockopt(connected, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    int const on = 1;
    setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    r->m_sb.sb_socket = connected;
    r->m_sb.sb_timedout = 0;
    r->m_pausing = 0;
    r->m_fDuration = 0.0;
    r->m_bSendCounter = 1;
    return true;
}

} // namespace

struct Handshake::Impl
{
    core::media::rtmp::ServerInfo server;
    RTMP* handle = nullptr;
    QString host;
    std::shared_ptr<LinkStrings> strings;
};

Handshake::Handshake(core::media::rtmp::ServerInfo const& server, RTMP* handle)
    : d(new Impl{server, handle, QString(), std::make_shared<LinkStrings>()})
{}

Handshake::~Handshake() = default;

Handshake::ConnectionResult Handshake::connect()
{
    RTMP* const r = d->handle;
    if (!r)
        return ConnectionResult::Failed;
    r->Link.timeout = kTimeoutSeconds;

    LinkStrings& s = *d->strings;
    s.streamKey = utf8UpToNul(d->server.streamKey);
    QString url = d->server.url;
    if (!s.streamKey.isEmpty() && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    s.url = utf8UpToNul(url);
    s.login = utf8UpToNul(d->server.login);
    s.password = utf8UpToNul(d->server.password);

    // RTMP_SetupURL writes into the string it parses; s.url is this object's own copy.
    if (hasSpaceOrControl(s.url) || !hasRtmpScheme(s.url) || !RTMP_SetupURL(r, s.url.data())) {
        RTMP_Log(RTMP_LOGERROR, "Setup Url Err\n");
        return ConnectionResult::Failed;
    }
    if (!s.streamKey.isEmpty())
        r->Link.playpath = aval(s.streamKey);
    r->Link.swfUrl = r->Link.tcUrl;
    r->Link.flashVer = AVal{const_cast<char*>(kFlashVersion), static_cast<int>(sizeof kFlashVersion - 1)};
    if (d->server.isAccessRequired) {
        r->Link.pubUser = aval(s.login);
        r->Link.pubPasswd = aval(s.password);
    }
    d->host = QString::fromUtf8(r->Link.hostname.av_val, r->Link.hostname.av_len);

    RTMP_EnableWrite(r);
    // The socket is ours (bounded in time); librtmp does the rest on it. A login it answers reconnects through
    // librtmp's own connect, to a server that has just answered.
    if (!connectSocketWithin(r, kTimeoutSeconds) || !RTMP_Connect1(r, nullptr) || !RTMP_ConnectStream(r, 0))
        return ConnectionResult::Failed;
    if (!announceChunkSize(r))
        return ConnectionResult::Failed;
    return ConnectionResult::Connected;
}

QString Handshake::host() const
{
    return d->host;
}

std::shared_ptr<LinkStrings const> Handshake::linkStrings() const
{
    return d->strings;
}

} // namespace core::network::rtmp
