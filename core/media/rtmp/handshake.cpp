#include "core/media/rtmp/handshake.h"

#include "core/media/rtmp/librtmp_text.h"

#include <librtmp/log.h>
#include <librtmp/rtmp.h>

#include <algorithm>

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
    if (!RTMP_Connect(r, nullptr) || !RTMP_ConnectStream(r, 0))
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
