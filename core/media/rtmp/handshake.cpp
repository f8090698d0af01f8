#include "core/media/rtmp/handshake.h"

#include "core/media/rtmp/librtmp_text.h"

#include <librtmp/log.h>
#include <librtmp/rtmp.h>

#include <QCryptographicHash>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>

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
// would hold the connecting thread for the system's two minutes of retries.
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

bool connectSocketWithin(RTMP* r, int seconds, ConnectionAbort* abort)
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
        // Registered before the connect, so that an abort also ends the wait for it.
        if (abort && !abort->attach(fd)) {
            ::close(fd);
            break;
        }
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
        if (ok && abort && abort->aborted())
            ok = false;
        if (ok) {
            fcntl(fd, F_SETFL, flags);
            connected = fd;
        } else {
            if (abort)
                abort->detach();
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

// The server's "_error" answer to a connect, copied out of its packet.
struct Refusal
{
    QByteArray code;
    QByteArray description;
};

QByteArray stringProperty(AMFObject* object, char const* name)
{
    AVal const key{const_cast<char*>(name), static_cast<int>(std::strlen(name))};
    AMFObjectProperty* const property = AMF_GetProp(object, &key, -1);
    if (AMFProp_GetType(property) != AMF_STRING)
        return QByteArray();
    AVal value;
    AMFProp_GetString(property, &value);
    return QByteArray(value.av_val, value.av_len);
}

// Whether the packet is the server's "_error" answer to the connect; its code and description go to `refusal`.
// librtmp would hand that description to its publisher login code, which reads it as a C string (it is not one)
// and copies fields of it into fixed buffers: a server could crash the program with it. Such a packet never
// reaches librtmp. The packet is decoded as librtmp would decode it, so that both see the same transaction.
bool takeConnectRefusal(RTMP* r, RTMPPacket const& packet, Refusal& refusal)
{
    char const* body = packet.m_body;
    unsigned int size = packet.m_nBodySize;
    if (packet.m_packetType == RTMP_PACKET_TYPE_FLEX_MESSAGE && size > 0) {
        ++body;
        --size;
    } else if (packet.m_packetType != RTMP_PACKET_TYPE_INVOKE) {
        return false;
    }
    if (size == 0 || body[0] != AMF_STRING)
        return false;
    AMFObject message;
    if (AMF_Decode(&message, body, static_cast<int>(size), FALSE) < 0)
        return false; // librtmp drops it as well
    AVal method;
    AMFProp_GetString(AMF_GetProp(&message, nullptr, 0), &method);
    double const transaction = AMFProp_GetNumber(AMF_GetProp(&message, nullptr, 1));
    bool answersConnect = false;
    if (method.av_len == 6 && std::memcmp(method.av_val, "_error", 6) == 0) {
        for (int i = 0; i < r->m_numCalls; ++i) {
            AVal const& name = r->m_methodCalls[i].name;
            if (r->m_methodCalls[i].num == transaction) {
                answersConnect = name.av_len == 7 && std::memcmp(name.av_val, "connect", 7) == 0;
                break;
            }
        }
    }
    if (answersConnect) {
        AMFObject information;
        AMFProp_GetObject(AMF_GetProp(&message, nullptr, 3), &information);
        refusal.code = stringProperty(&information, "code");
        refusal.description = stringProperty(&information, "description");
    }
    AMF_Reset(&message);
    return answersConnect;
}

enum class Answer
{
    Publishing,
    Refused,
    Failed,
};

// What librtmp's RTMP_ConnectStream does, reading until the server takes the publication, with the answer to the
// connect looked at first: a refusal ends the reading instead of going to librtmp.
Answer readUntilPublishing(RTMP* r, Refusal& refusal)
{
    r->m_mediaChannel = 0;
    RTMPPacket packet{};
    while (!r->m_bPlaying && RTMP_IsConnected(r) && RTMP_ReadPacket(r, &packet)) {
        if (!RTMPPacket_IsReady(&packet))
            continue;
        bool refused = false;
        // Media before the publication is ignored, as librtmp does.
        bool const media = packet.m_packetType == RTMP_PACKET_TYPE_AUDIO ||
                           packet.m_packetType == RTMP_PACKET_TYPE_VIDEO ||
                           packet.m_packetType == RTMP_PACKET_TYPE_INFO;
        if (packet.m_nBodySize > 0 && !media) {
            refused = takeConnectRefusal(r, packet, refusal);
            if (!refused)
                RTMP_ClientPacket(r, &packet);
        }
        RTMPPacket_Free(&packet);
        if (refused)
            return Answer::Refused;
    }
    return r->m_bPlaying ? Answer::Publishing : Answer::Failed;
}

// Server text for the log: printable ASCII, other bytes as '?', cut after 200 bytes.
QByteArray shown(QByteArray const& text)
{
    constexpr int kShown = 200;
    QByteArray out = text.left(kShown);
    for (char& c : out) {
        auto const u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7e)
            c = '?';
    }
    if (text.size() > kShown)
        out += "...";
    return out;
}

void logRefusal(char const* format, QByteArray const& argument = QByteArray())
{
    RTMP_Log(RTMP_LOGERROR, format, argument.constData());
}

// The sign-in that Adobe's and Limelight's media servers ask publishers for, over three connects: the first is
// refused with "code=403 need auth; authmod=<mode>", the second (naming the user in the application) with a
// challenge, "?reason=needauth&...", and the third carries the answer. The server's fields are checked here, bounded
// and of the characters such a field has, before they go into a hash or into the next connect's application name.
class Login
{
public:
    Login(bool given, QByteArray user, QByteArray password, QByteArray application)
        : m_given(given && !user.isEmpty() && !password.isEmpty()), m_user(std::move(user)),
          m_password(std::move(password)), m_application(std::move(application))
    {}

    // What the next connect adds to the application name (and the connection URL), or nothing when the refusal
    // ends the connection (logged).
    std::optional<QByteArray> answer(Refusal const& refusal)
    {
        QByteArray const& text = refusal.description;
        QByteArray const mode = text.contains("authmod=adobe")  ? "adobe"
                                : text.contains("authmod=llnw") ? "llnw"
                                                                : QByteArray();
        if (mode.isEmpty()) {
            QByteArray reason = refusal.code.isEmpty() ? QByteArray("no reason given") : shown(refusal.code);
            if (!text.isEmpty())
                reason += ": " + shown(text);
            logRefusal("The RTMP server refused the connection: %s\n", reason);
            return std::nullopt;
        }
        if (!m_given) {
            logRefusal("The RTMP server asks for a publisher login (authmod=%s), and the server entry has none\n",
                       mode);
            return std::nullopt;
        }
        if (m_mode.isEmpty() && text.contains("code=403 need auth")) {
            m_mode = mode;
            return "?authmod=" + mode + "&user=" + m_user;
        }
        int const challenge = text.indexOf("?reason=needauth");
        if (mode == m_mode && !m_answered && challenge >= 0) {
            std::optional<QByteArray> const token = respond(text.mid(challenge + 1));
            if (!token)
                logRefusal("The RTMP server's publisher login challenge is malformed (authmod=%s)\n", mode);
            m_answered = true;
            return token;
        }
        if (text.contains("?reason=authfail"))
            logRefusal("The RTMP server refused the publisher login (authmod=%s): wrong password\n", mode);
        else if (text.contains("?reason=nosuchuser"))
            logRefusal("The RTMP server refused the publisher login (authmod=%s): no such user\n", mode);
        else
            logRefusal("The RTMP server refused the publisher login (authmod=%s)\n", mode);
        return std::nullopt;
    }

private:
    // The challenge's fields ("reason=needauth&user=..&salt=.."); nothing when one the answer needs is missing,
    // empty, over-long or holds a character a challenge never has.
    std::optional<QByteArray> respond(QByteArray const& challenge) const
    {
        constexpr int kMaxChallenge = 1024;
        constexpr int kMaxField = 256;
        if (challenge.size() > kMaxChallenge)
            return std::nullopt;
        auto field = [&challenge](QByteArray const& name) -> std::optional<QByteArray> {
            for (QByteArray const& part : challenge.split('&')) {
                if (part != name && !part.startsWith(name + '='))
                    continue;
                QByteArray const value = part.mid(name.size() + 1);
                bool const plain = std::all_of(value.begin(), value.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           QByteArrayLiteral("+/=._~-").contains(c);
                });
                if (value.isEmpty() || value.size() > kMaxField || !plain)
                    return std::nullopt;
                return value;
            }
            return QByteArray();
        };
        if (m_mode == "adobe") {
            std::optional<QByteArray> const salt = field("salt");
            std::optional<QByteArray> const opaque = field("opaque");
            std::optional<QByteArray> const serverChallenge = field("challenge");
            if (!salt || salt->isEmpty() || !opaque || !serverChallenge)
                return std::nullopt;
            // base64(md5(base64(md5(user + salt + password)) + (opaque or challenge) + our challenge)).
            QByteArray const hash1 = md5(m_user + *salt + m_password).toBase64();
            QByteArray const ours = randomBytes(4).toBase64();
            QByteArray const response = md5(hash1 + (opaque->isEmpty() ? *serverChallenge : *opaque) + ours).toBase64();
            return "&challenge=" + ours + "&response=" + response + "&opaque=" + *opaque;
        }
        std::optional<QByteArray> const nonce = field("nonce");
        if (!nonce || nonce->isEmpty())
            return std::nullopt;
        // An HTTP digest: realm "live", method "publish", the application with its instance.
        int const query = m_application.indexOf('?');
        QByteArray const name = query < 0 ? m_application : m_application.left(query);
        QByteArray const hash1 = md5(m_user + ":live:" + m_password).toHex();
        QByteArray const hash2 = md5("publish:/" + name + (name.contains('/') ? "" : "/_definst_")).toHex();
        QByteArray const nc = "00000001";
        QByteArray const cnonce = randomBytes(4).toHex();
        QByteArray const response = md5(hash1 + ':' + *nonce + ':' + nc + ':' + cnonce + ":auth:" + hash2).toHex();
        return "&nonce=" + *nonce + "&cnonce=" + cnonce + "&nc=" + nc + "&response=" + response;
    }

    static QByteArray md5(QByteArray const& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5); }

    static QByteArray randomBytes(int count)
    {
        std::random_device device;
        QByteArray out(count, '\0');
        for (char& c : out)
            c = static_cast<char>(device() & 0xff);
        return out;
    }

    bool m_given;
    QByteArray m_user;
    QByteArray m_password;
    QByteArray m_application;
    QByteArray m_mode; // set once the user was named
    bool m_answered = false;
};

} // namespace

ConnectionAbort::~ConnectionAbort()
{
    detach();
}

bool ConnectionAbort::attach(int socket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_aborted)
        return false;
    int const duplicate = fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0)
        return false;
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = duplicate;
    return true;
}

void ConnectionAbort::detach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

void ConnectionAbort::abort()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_aborted = true;
    // shutdown() returns at once; it acts on the socket that the duplicate shares with librtmp's descriptor.
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

bool ConnectionAbort::aborted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_aborted;
}

struct Handshake::Impl
{
    core::media::rtmp::ServerInfo server;
    RTMP* handle = nullptr;
    ConnectionAbort* abort = nullptr;
    QString host;
    std::shared_ptr<LinkStrings> strings;
};

Handshake::Handshake(core::media::rtmp::ServerInfo const& server, RTMP* handle, ConnectionAbort* abort)
    : d(new Impl{server, handle, abort, QString(), std::make_shared<LinkStrings>()})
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
    d->host = QString::fromUtf8(r->Link.hostname.av_val, r->Link.hostname.av_len);

    // A login changes the application name and the connection URL between connects; they become this object's
    // strings then. librtmp frees those two on closing only when it made them (never, for an address without
    // options), and the play path it parsed goes with every close: the handle points at a copy of it instead.
    s.playPath = QByteArray(r->Link.playpath.av_val, r->Link.playpath.av_len);
    r->Link.playpath = aval(s.playPath);
    s.application = QByteArray(r->Link.app.av_val, r->Link.app.av_len);
    s.connectionUrl = QByteArray(r->Link.tcUrl.av_val, r->Link.tcUrl.av_len);
    // Were they librtmp's, it would free ours: no login then.
    bool const librtmpsLink = (r->Link.lFlags & (RTMP_LF_FTCU | RTMP_LF_FAPU)) != 0;
    Login login(d->server.isAccessRequired && !librtmpsLink, s.login, s.password, s.application);

    RTMP_EnableWrite(r);
    // The socket is ours (bounded in time); librtmp does the protocol on it, but the server's answer to the connect
    // is read here (readUntilPublishing). A login takes three connects; after the third, Login has no answer left.
    for (;;) {
        if (!connectSocketWithin(r, kTimeoutSeconds, d->abort) || !RTMP_Connect1(r, nullptr))
            return ConnectionResult::Failed;
        Refusal refusal;
        Answer const answer = readUntilPublishing(r, refusal);
        if (answer == Answer::Publishing)
            break;
        if (answer == Answer::Failed)
            return ConnectionResult::Failed;
        // A refused connection is closed, as librtmp closes one the server ended: nothing is sent on it. Its
        // registered duplicate goes first, or the socket would stay open.
        if (d->abort)
            d->abort->detach();
        RTMP_Close(r);
        std::optional<QByteArray> const token = login.answer(refusal);
        if (!token)
            return ConnectionResult::Failed;
        s.application += *token;
        s.connectionUrl += *token;
        r->Link.app = aval(s.application);
        r->Link.tcUrl = aval(s.connectionUrl);
    }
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
