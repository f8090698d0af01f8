#include "libcore/network/curl_poster.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/network/http.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <curl/curl.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace core::network {

namespace {

constexpr vz::log::Channel kPosterModule = vz::log::Channel::Network;

bool isPostableAddress(QUrl const& url)
{
    QString const scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool breaksHeaderLine(QByteArray const& text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

// The Content-Length of a header line, -1 for another line. A value too large to hold counts as the largest.
qint64 announcedContentLength(char const* line, size_t length)
{
    static char const kName[] = "content-length:";
    size_t const nameLength = sizeof(kName) - 1;
    if (length < nameLength || qstrnicmp(line, kName, nameLength) != 0)
        return -1;
    size_t i = nameLength;
    while (i < length && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    qint64 value = 0;
    bool digits = false;
    for (; i < length && line[i] >= '0' && line[i] <= '9'; ++i) {
        digits = true;
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::numeric_limits<qint64>::max();
        value = value * 10 + (line[i] - '0');
    }
    return digits ? value : -1;
}

} // namespace

struct CurlPoster::Impl
{
    // The notifiers of one socket libcurl asked to be watched; a direction it does not want is disabled.
    struct SocketWatch
    {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    CurlPoster* q = nullptr;
    bool globalInit = false;
    CURLM* multi = nullptr;
    // Not a member: a slot on finished() may destroy the poster while the timer's signal is being delivered, so
    // it goes like the notifiers, when the event loop gets back.
    QTimer* timer = nullptr;
    std::map<curl_socket_t, SocketWatch> sockets;
    std::set<CurlTransfer::Impl*> running;
    bool direct = false;

    static int onSocket(CURL*, curl_socket_t socket, int what, void* self, void*)
    {
        static_cast<Impl*>(self)->watch(socket, what);
        return 0;
    }

    static int onTimer(CURLM*, long timeoutMs, void* self)
    {
        auto* impl = static_cast<Impl*>(self);
        // libcurl may not be called back from here: a time-out of 0 runs on the next pass of the event loop.
        if (timeoutMs < 0)
            impl->timer->stop();
        else
            impl->timer->start(int(std::min<long>(timeoutMs, std::numeric_limits<int>::max())));
        return 0;
    }

    // A notifier may be the one whose signal is being delivered: it goes when the event loop gets back.
    static void retire(QSocketNotifier*& notifier)
    {
        if (!notifier)
            return;
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }

    void watch(curl_socket_t socket, int what)
    {
        if (what == CURL_POLL_REMOVE) {
            auto const found = sockets.find(socket);
            if (found != sockets.end()) {
                retire(found->second.read);
                retire(found->second.write);
                sockets.erase(found);
            }
            return;
        }
        SocketWatch& entry = sockets[socket];
        bool const wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
        bool const wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
        if (wantRead && !entry.read)
            entry.read = notifier(socket, QSocketNotifier::Read, CURL_CSELECT_IN);
        if (wantWrite && !entry.write)
            entry.write = notifier(socket, QSocketNotifier::Write, CURL_CSELECT_OUT);
        if (entry.read)
            entry.read->setEnabled(wantRead);
        if (entry.write)
            entry.write->setEnabled(wantWrite);
    }

    QSocketNotifier* notifier(curl_socket_t socket, QSocketNotifier::Type type, int event)
    {
        auto* notifier = new QSocketNotifier(socket, type);
        QObject::connect(notifier, &QSocketNotifier::activated, q,
                         [this, socket, event](QSocketDescriptor, QSocketNotifier::Type) { drive(socket, event); });
        return notifier;
    }

    void drive(curl_socket_t socket, int events)
    {
        // Called from the notifiers' and the timer's slots, which nothing may leave by an exception.
        try {
            int stillRunning = 0;
            curl_multi_socket_action(multi, socket, events, &stillRunning);
            collect();
        } catch (...) {
            VZ_LOG(P7::Error, kPosterModule) << "Posting failed on an exception";
        }
    }

    // Ends every transfer libcurl is done with, then tells their owners. The slots may destroy transfers, this
    // poster or post again, so nothing of the poster is used after the first signal.
    void collect();
};

struct CurlTransfer::Impl
{
    CurlTransfer* q = nullptr;
    CurlPoster::Impl* poster = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    QByteArray body; // libcurl reads it in place
    QByteArray data;
    qint64 limit = qint64(kMaxBodyBytes);
    QString host;
    bool finished = false;
    bool overLimit = false;
    int error = 0;
    int httpCode = -1;

    ~Impl() { release(); }

    // Takes the handle out of the poster's multi handle (its connection stays in the cache) and frees it.
    void release()
    {
        if (easy) {
            if (poster) {
                curl_multi_remove_handle(poster->multi, easy);
                poster->running.erase(this);
            }
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        poster = nullptr;
        if (headers) {
            curl_slist_free_all(headers);
            headers = nullptr;
        }
    }

    void fail(int code)
    {
        finished = true;
        error = code;
        data = QByteArray();
    }

    void finishQueued()
    {
        CurlTransfer* transfer = q;
        QMetaObject::invokeMethod(
            q, [transfer] { emit transfer->finished(); }, Qt::QueuedConnection);
    }

    void complete(CURLcode result)
    {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        httpCode = code > 0 ? int(code) : -1;
        release();
        finished = true;
        if (overLimit)
            error = CURLE_FILESIZE_EXCEEDED;
        else if (result != CURLE_OK)
            error = result;
        else if (httpCode < 200 || httpCode >= 300)
            error = CURLE_HTTP_RETURNED_ERROR;
        if (error == 0)
            return;
        data = QByteArray();
        if (overLimit)
            VZ_LOG(P7::Warning, kPosterModule)
                << "A post to " << host << " ended: " << QString::fromStdString(bodyLimitError(size_t(limit)));
        else if (result != CURLE_OK)
            VZ_LOG(P7::Warning, kPosterModule) << "A post to " << host << " failed: " << curl_easy_strerror(result);
        else
            VZ_LOG(P7::Warning, kPosterModule) << "A post to " << host << " was answered with HTTP status " << httpCode;
    }

    static size_t onWrite(char* bytes, size_t, size_t count, void* self)
    {
        auto* impl = static_cast<Impl*>(self);
        if (qint64(count) > impl->limit - impl->data.size()) {
            impl->overLimit = true;
            return 0;
        }
        try {
            impl->data.append(bytes, int(count));
        } catch (...) {
            // Nothing may unwind through libcurl; a body that cannot be held ends the transfer.
            return 0;
        }
        return count;
    }

    static size_t onHeader(char* line, size_t, size_t count, void* self)
    {
        auto* impl = static_cast<Impl*>(self);
        qint64 const announced = announcedContentLength(line, count);
        if (announced > impl->limit) {
            impl->overLimit = true;
            return 0;
        }
        // The body in one allocation rather than a doubling per piece; not more than a few MiB ahead of the bytes,
        // though, for an announcement that no body follows.
        qint64 const ahead = std::min<qint64>(announced, qint64(8) << 20);
        try {
            if (ahead > impl->data.capacity())
                impl->data.reserve(int(ahead));
        } catch (...) {
            return 0;
        }
        return count;
    }
};

void CurlPoster::Impl::collect()
{
    std::vector<QPointer<CurlTransfer>> done;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURLcode const result = message->data.result;
        char* privateData = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &privateData);
        auto* transfer = reinterpret_cast<CurlTransfer::Impl*>(privateData);
        if (!transfer)
            continue;
        // The message belongs to the handle: it is read before complete() removes the handle.
        transfer->complete(result);
        done.emplace_back(transfer->q);
    }
    for (QPointer<CurlTransfer> const& transfer : done) {
        // One owner's failing slot does not keep the others from hearing of theirs.
        try {
            if (transfer)
                emit transfer->finished();
        } catch (...) {
            VZ_LOG(P7::Error, kPosterModule) << "A slot on a finished post threw an exception";
        }
    }
}

CurlPoster::CurlPoster(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    // The program sets libcurl up at its start; a poster without that (in a test, a tool) must work all the same.
    // libcurl counts these calls (safely across threads since 7.84), so each poster holds a count of its own and
    // gives it back when it goes.
    d->globalInit = init() == 0;
    d->multi = curl_multi_init();
    d->timer = new QTimer;
    d->timer->setSingleShot(true);
    d->timer->setTimerType(Qt::PreciseTimer);
    connect(d->timer, &QTimer::timeout, this, [this] { d->drive(CURL_SOCKET_TIMEOUT, 0); });
    if (d->multi) {
        curl_multi_setopt(d->multi, CURLMOPT_SOCKETFUNCTION, &Impl::onSocket);
        curl_multi_setopt(d->multi, CURLMOPT_SOCKETDATA, d.get());
        curl_multi_setopt(d->multi, CURLMOPT_TIMERFUNCTION, &Impl::onTimer);
        curl_multi_setopt(d->multi, CURLMOPT_TIMERDATA, d.get());
    } else {
        VZ_LOG(P7::Error, kPosterModule) << "libcurl gave no multi handle: every post will fail";
    }
}

CurlPoster::~CurlPoster()
{
    for (CurlTransfer::Impl* transfer : std::set<CurlTransfer::Impl*>(d->running)) {
        transfer->release();
        transfer->fail(CURLE_ABORTED_BY_CALLBACK);
        transfer->finishQueued();
    }
    if (d->multi)
        curl_multi_cleanup(d->multi);
    d->timer->stop();
    d->timer->deleteLater();
    if (d->globalInit)
        deinit();
    for (auto& [socket, watch] : d->sockets) {
        Impl::retire(watch.read);
        Impl::retire(watch.write);
    }
}

CurlTransfer* CurlPoster::post(QUrl const& url, QByteArray const& body,
                               QList<QPair<QByteArray, QByteArray>> const& headers)
{
    auto* transfer = new CurlTransfer;
    CurlTransfer::Impl* t = transfer->d.get();
    t->host = url.host();
    t->body = body;

    int refused = 0;
    if (!isPostableAddress(url))
        refused = CURLE_UNSUPPORTED_PROTOCOL;
    for (auto const& header : headers) {
        if (refused)
            break;
        // A line break would let a value add headers of its own, or start the body early.
        if (header.first.isEmpty() || breaksHeaderLine(header.first) || header.first.contains(':') ||
            breaksHeaderLine(header.second)) {
            refused = CURLE_BAD_FUNCTION_ARGUMENT;
            break;
        }
        // "Name;" is libcurl's way of sending a header without a value ("Name:" would remove it).
        QByteArray const line = header.second.isEmpty() ? header.first + ';' : header.first + ": " + header.second;
        t->headers = curl_slist_append(t->headers, line.constData());
    }
    if (!refused) {
        // Waiting for "100 Continue" costs a round trip (or a second) per post; the server takes the body anyway.
        t->headers = curl_slist_append(t->headers, "Expect:");
        t->easy = static_cast<CURL*>(curl_easy_init_ex());
        if (!t->easy || !d->multi)
            refused = CURLE_FAILED_INIT;
    }
    if (refused) {
        VZ_LOG(P7::Warning, kPosterModule)
            << "A post to " << t->host << " was not sent: " << curl_easy_strerror(CURLcode(refused));
        t->release();
        t->fail(refused);
        t->finishQueued();
        return transfer;
    }

    CURL* easy = t->easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.toEncoded().constData());
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->body.constData());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::Impl::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::Impl::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (d->direct)
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    CURLMcode const added = curl_multi_add_handle(d->multi, easy);
    if (added != CURLM_OK) {
        VZ_LOG(P7::Warning, kPosterModule)
            << "A post to " << t->host << " was not sent: " << curl_multi_strerror(added);
        t->release();
        t->fail(CURLE_FAILED_INIT);
        t->finishQueued();
        return transfer;
    }
    t->poster = d.get();
    d->running.insert(t);
    return transfer;
}

CurlTransfer::CurlTransfer() : d(std::make_unique<Impl>())
{
    d->q = this;
}

CurlTransfer::~CurlTransfer() = default;

bool CurlTransfer::isFinished() const
{
    return d->finished;
}

bool CurlTransfer::isFailed() const
{
    return d->finished && d->error != 0;
}

int CurlTransfer::error() const
{
    return d->error;
}

QString CurlTransfer::errorString() const
{
    if (!d->finished || d->error == 0)
        return QString();
    if (d->error == CURLE_FILESIZE_EXCEEDED)
        return QString::fromStdString(bodyLimitError(size_t(d->limit)));
    if (d->error == CURLE_HTTP_RETURNED_ERROR)
        return QStringLiteral("HTTP status %1").arg(d->httpCode);
    return QString::fromUtf8(curl_easy_strerror(CURLcode(d->error)));
}

void CurlPoster::bypassProxy()
{
    d->direct = true;
}

int CurlTransfer::httpCode() const
{
    return d->httpCode;
}

QByteArray CurlTransfer::loadedData() const
{
    return d->error == 0 ? d->data : QByteArray();
}

void CurlTransfer::setMaxBodySize(qint64 bytes)
{
    // The body is held in one QByteArray, whose size is an int.
    d->limit = std::clamp<qint64>(bytes, 0, std::numeric_limits<int>::max() - 1);
}

void CurlTransfer::abort()
{
    if (d->finished)
        return;
    d->release();
    d->fail(CURLE_ABORTED_BY_CALLBACK);
    d->finishQueued();
}

} // namespace core::network

#include "moc_curl_poster.cpp"
