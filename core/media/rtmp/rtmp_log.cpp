#include "core/media/rtmp/rtmp_log.h"

#include "libcore/log/log_wrapper.h"

#include <librtmp/log.h>

#include <QUrl>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace core::media::rtmp {

namespace {

// A standard mutex, which ThreadSanitizer sees (Qt's are inside a library it does not): the connecting threads
// register and remove secrets beside the broadcaster thread's log lines.
std::mutex& secretsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<QString, int>& secrets()
{
    static std::map<QString, int> registered;
    return registered;
}

void logRtmp(int level, char const* format, va_list arguments)
{
    if (level > RTMP_LOGINFO)
        return;
    char buffer[4096];
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    P7::TraceLevel trace = P7::Info;
    switch (level) {
    case RTMP_LOGCRIT:
        trace = P7::Critical;
        break;
    case RTMP_LOGERROR:
        trace = P7::Error;
        break;
    case RTMP_LOGWARNING:
        trace = P7::Warning;
        break;
    default:
        break;
    }
    VZ_LOG(trace, vz::log::Channel::Streaming) << maskRtmpLogSecrets(QString::fromUtf8(buffer));
}

} // namespace

void installRtmpLog()
{
    RTMP_LogSetLevel(RTMP_LOGINFO);
    RTMP_LogSetCallback(logRtmp);
}

void addRtmpLogSecret(QString const& secret)
{
    if (secret.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(secretsMutex());
    ++secrets()[secret];
}

void removeRtmpLogSecret(QString const& secret)
{
    if (secret.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(secretsMutex());
    auto const found = secrets().find(secret);
    if (found != secrets().end() && --found->second <= 0)
        secrets().erase(found);
}

QString maskRtmpLogSecrets(QString text)
{
    std::lock_guard<std::mutex> lock(secretsMutex());
    // Longest first, so a secret that contains another is masked whole.
    std::vector<QString> ordered;
    for (auto const& entry : secrets())
        ordered.push_back(entry.first);
    std::sort(ordered.begin(), ordered.end(), [](QString const& a, QString const& b) { return a.size() > b.size(); });
    for (QString const& secret : ordered) {
        text.replace(secret, QStringLiteral("***"));
        // librtmp prints the play path and the URL percent-encoded as well.
        QString const encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        if (encoded != secret)
            text.replace(encoded, QStringLiteral("***"));
    }
    return text;
}

} // namespace core::media::rtmp
