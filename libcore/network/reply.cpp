#include "libcore/network/reply.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/network/timeouts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDevice>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QTextStream>
#include <QUrl>
#include <QVariant>

#include <exception>
#include <stdexcept>

namespace core::network {

namespace {

bool sameOrigin(QUrl const& a, QUrl const& b)
{
    // QUrl keeps scheme and host lower-cased; an absent port is the scheme's own.
    auto const defaultPort = [](QUrl const& url) { return url.scheme() == QLatin1String("https") ? 443 : 80; };
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

bool isHttpScheme(QUrl const& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// Only scheme, host and port reach the log: some addresses carry a token in their path or query.
QString originText(QUrl const& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// How much of a body Qt holds for us between two readyRead signals, so that an event loop that falls behind does
// not let a large body pile up inside the Qt reply before the limit can see it.
constexpr qint64 kReadBufferSize = qint64(1) << 20;

} // namespace

struct Reply::Impl
{
    explicit Impl(Reply* owner, QByteArray body) : q(owner), body(std::move(body)) {}

    void attach(QNetworkReply* next);
    // Takes what has arrived into the loaded data, or stops the answer when it is above the limit. Stopping ends
    // the reply at once, and a receiver of finished() may delete it: nothing may be touched after a true answer.
    bool takeBody();
    bool isAnnouncedAboveLimit() const;
    void refuseBody();
    // Writes one piece to the sink; false when the write failed and the reply was ended for it.
    bool writeToSink(QByteArray const& piece);
    // Ends the reply as a failure because its body could not be stored.
    void failWrite(QString const& why);
    // Brings the sink back to where the body of an answer starts; false when it cannot be.
    bool rewindSink();
    // Why the redirect to target must not be followed; empty when it may.
    QString refusal(QUrl const& from, QUrl const& target) const;
    void follow(QUrl const& target);
    void finish();

    Reply* q;
    // QPointer because the Qt reply also belongs to its manager's object tree and goes with it.
    QPointer<QNetworkReply> reply;
    QByteArray loaded;
    // The bytes of the current answer's body taken so far, collected or written.
    qint64 received = 0;
    QByteArray body;
    // Set once a sink was given; the body is then never collected, also when the sink is let go of again.
    bool streaming = false;
    QPointer<QIODevice> sink;
    qint64 sinkStart = 0;
    // Bytes written to the sink for the current answer.
    qint64 written = 0;
    bool writeFailed = false;
    int redirects = 0;
    std::function<bool(QUrl const&)> redirectFilter;
    qint64 maxBodySize = defaultMaxBodySize;
    bool aboveLimit = false;
    bool aborted = false;
    bool done = false;
};

void Reply::Impl::attach(QNetworkReply* next)
{
    if (reply) {
        QObject::disconnect(reply, nullptr, q, nullptr);
        reply->deleteLater();
    }
    reply = next;
    // Each answer of the chain has a body of its own; only the last one's is kept.
    loaded = QByteArray();
    received = 0;
    written = 0;
    next->setReadBufferSize(kReadBufferSize);
    Impl* const impl = this;
    QObject::connect(next, &QNetworkReply::downloadProgress, q, &Reply::progressChanged);
    // The header arrives before any of the body, so an announced length above the limit is refused unread.
    QObject::connect(next, &QNetworkReply::metaDataChanged, q, [impl, next] {
        if (impl->reply == next)
            impl->takeBody();
    });
    QObject::connect(next, &QNetworkReply::readyRead, q, [impl, next] {
        if (impl->reply == next)
            impl->takeBody();
    });
    QObject::connect(next, &QNetworkReply::finished, q, &Reply::onFinished);
}

bool Reply::Impl::isAnnouncedAboveLimit() const
{
    bool known = false;
    qint64 const announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known && announced > maxBodySize;
}

bool Reply::Impl::takeBody()
{
    if (aboveLimit || writeFailed || done || !reply)
        return false;
    if (!isAnnouncedAboveLimit()) {
        QByteArray const piece = reply->readAll();
        if (piece.size() <= maxBodySize - received) {
            received += piece.size();
            if (!streaming) {
                loaded += piece;
                return false;
            }
            return !writeToSink(piece);
        }
    }
    refuseBody();
    return true;
}

void Reply::Impl::refuseBody()
{
    aboveLimit = true;
    loaded = QByteArray();
    P7::LogWrapper(P7::Error, vz::log::Channel::Network, __LINE__, __FILE__, __func__).textStream()
        << QString::fromStdString(bodyLimitError(static_cast<std::size_t>(maxBodySize))) << ": "
        << originText(reply->url());
    // Qt ends an aborted reply on the spot, which emits finished() through onFinished().
    if (reply->isRunning())
        reply->abort();
}

bool Reply::Impl::writeToSink(QByteArray const& piece)
{
    // A caller that let go of its device wants nothing more of this body.
    if (!sink || piece.isEmpty())
        return true;
    qint64 const count = sink->write(piece);
    if (count == piece.size()) {
        written += count;
        return true;
    }
    failWrite(sink->errorString());
    return false;
}

void Reply::Impl::failWrite(QString const& why)
{
    writeFailed = true;
    P7::LogWrapper(P7::Error, vz::log::Channel::Network, __LINE__, __FILE__, __func__).textStream()
        << "Writing the answer body failed (" << why << "): " << originText(reply->url());
    // As for a body above the limit: Qt ends the aborted reply on the spot, through onFinished().
    if (reply->isRunning())
        reply->abort();
}

bool Reply::Impl::rewindSink()
{
    if (!streaming || !sink || written == 0)
        return true;
    if (sink->isSequential() || !sink->seek(sinkStart))
        return false;
    if (auto* const file = qobject_cast<QFileDevice*>(sink.data()))
        return file->resize(sinkStart);
    return true;
}

QString Reply::Impl::refusal(QUrl const& from, QUrl const& target) const
{
    if (redirects >= kMaxRedirects)
        return QStringLiteral("too many redirects");
    if (!target.isValid() || !isHttpScheme(target))
        return QStringLiteral("not an HTTP address");
    if (redirectFilter && !redirectFilter(target))
        return QStringLiteral("an address this request may not reach");
    // A body goes only back to the origin it was meant for; that also rules out https -> http.
    if (!body.isEmpty() && !sameOrigin(from, target))
        return QStringLiteral("the body would go to another origin");
    if (!reply->manager())
        return QStringLiteral("no network manager");
    return {};
}

void Reply::Impl::follow(QUrl const& target)
{
    QNetworkRequest request = reply->request();
    if (!sameOrigin(reply->url(), target)) {
        // Credentials the caller meant for one server are not handed to whichever server a redirect names.
        request.setRawHeader("Authorization", QByteArray());
        request.setRawHeader("Cookie", QByteArray());
    }
    request.setUrl(target);
    // The copy carries the length Qt filled in for the first body; a GET announcing one would leave the server
    // waiting for bytes that never come, and a re-sent body gets its length anew.
    request.setHeader(QNetworkRequest::ContentLengthHeader, QVariant());
    if (body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    if (request.transferTimeout() == 0)
        request.setTransferTimeout(static_cast<int>(requestTimeouts().stall.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkAccessManager* manager = reply->manager();
    ++redirects;
    attach(body.isEmpty() ? manager->get(request) : manager->post(request, body));
}

void Reply::Impl::finish()
{
    if (done)
        return;
    // What is still in the Qt reply is bounded like every piece before it; the reply has ended, so taking it
    // cannot end it a second time. An aborted answer keeps none of what came before the abort.
    if (!aboveLimit && reply && reply->isOpen())
        takeBody();
    else
        loaded = QByteArray();
    done = true;
    emit q->finished();
}

Reply::Reply(QNetworkReply* reply) : Reply(reply, QByteArray()) {}

Reply::Reply(QNetworkReply* reply, QByteArray const& body) : d(std::make_unique<Impl>(this, body))
{
    if (!reply)
        throw std::invalid_argument("A reply needs a started network reply");
    d->attach(reply);
    // A Qt reply that ended before it was handed over will not signal again.
    if (reply->isFinished())
        QMetaObject::invokeMethod(this, &Reply::onFinished, Qt::QueuedConnection);
}

Reply::~Reply()
{
    if (!d->reply)
        return;
    QObject::disconnect(d->reply, nullptr, this, nullptr);
    // The transfer stops now. The object itself goes later: a Reply is often destroyed from a slot of its own
    // signals, which run inside a signal of the Qt reply, and Qt does not allow a reply deleted there.
    if (d->reply->isRunning())
        d->reply->abort();
    d->reply->deleteLater();
}

void Reply::abort()
{
    d->aborted = true;
    if (!d->reply)
        return;
    d->reply->abort();
    // Qt starts a reply's transfer from a queued call; a reply aborted before that call ran would still send
    // its request afterwards.
    QCoreApplication::removePostedEvents(d->reply, QEvent::MetaCall);
}

void Reply::setBodySink(QIODevice* sink)
{
    if (!sink) {
        d->sink = nullptr;
        return;
    }
    d->streaming = true;
    d->sink = sink;
    d->sinkStart = sink->isSequential() ? 0 : sink->pos();
    d->written = 0;
}

void Reply::setRedirectFilter(std::function<bool(QUrl const&)> accepts)
{
    d->redirectFilter = std::move(accepts);
}

bool Reply::isBodyWriteFailed() const
{
    return d->writeFailed;
}

void Reply::setMaxBodySize(qint64 bytes)
{
    if (bytes > 0 && bytes <= largestMaxBodySize)
        d->maxBodySize = bytes;
}

qint64 Reply::maxBodySize() const
{
    return d->maxBodySize;
}

bool Reply::isBodyAboveLimit() const
{
    return d->aboveLimit;
}

bool Reply::isRunning() const
{
    return d->reply && d->reply->isRunning();
}

bool Reply::isFinished() const
{
    return d->reply ? d->reply->isFinished() : d->done;
}

bool Reply::isFailed() const
{
    return error() != QNetworkReply::NoError;
}

QNetworkReply::NetworkError Reply::error() const
{
    // The reply was stopped by us, not canceled by the caller: the answer itself was at fault.
    if (d->aboveLimit || d->writeFailed)
        return QNetworkReply::UnknownContentError;
    return d->reply ? d->reply->error() : QNetworkReply::OperationCanceledError;
}

int Reply::httpCode() const
{
    if (!d->reply)
        return -1;
    bool ok = false;
    int const code = d->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(&ok);
    return ok ? code : -1;
}

QByteArray Reply::loadedData() const
{
    return d->loaded;
}

void Reply::onFinished()
{
    // Only the end of the reply currently held counts; a replaced one was disconnected already.
    if (d->done || !d->reply || (sender() && sender() != d->reply))
        return;
    try {
        QVariant const target = d->reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (target.isValid() && !d->aborted && d->reply->error() == QNetworkReply::NoError) {
            QUrl const from = d->reply->url();
            QUrl const next = from.resolved(target.toUrl());
            QString const why = d->refusal(from, next);
            if (why.isEmpty()) {
                // The redirect's own page must not stay in front of the body that follows it.
                if (d->rewindSink()) {
                    d->follow(next);
                    return;
                }
                d->failWrite(QStringLiteral("the device cannot be brought back for a redirect"));
                d->finish();
                return;
            }
            P7::LogWrapper(P7::Warning, vz::log::Channel::Network, __LINE__, __FILE__, __func__).textStream()
                << "Redirect to " << originText(next) << " not followed: " << why;
        }
    } catch (std::exception const& e) {
        P7::LogWrapper(P7::Error, vz::log::Channel::Network, __LINE__, __FILE__, __func__).textStream()
            << "Redirect failed: " << e.what();
    } catch (...) {
        P7::LogWrapper(P7::Error, vz::log::Channel::Network, __LINE__, __FILE__, __func__).textStream()
            << "Redirect failed";
    }
    d->finish();
}

} // namespace core::network

#include "moc_reply.cpp"
