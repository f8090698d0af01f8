#include "libcore/network/reply.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/network/timeouts.h"

#include <QCoreApplication>
#include <QEvent>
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

QString originText(QUrl const& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace

struct Reply::Impl
{
    explicit Impl(Reply* owner, QByteArray body) : q(owner), body(std::move(body)) {}

    void attach(QNetworkReply* next);
    // Why the redirect to target must not be followed; empty when it may.
    QString refusal(QUrl const& from, QUrl const& target) const;
    void follow(QUrl const& target);
    void finish();

    Reply* q;
    // QPointer because the Qt reply also belongs to its manager's object tree and goes with it.
    QPointer<QNetworkReply> reply;
    QByteArray loaded;
    QByteArray body;
    int redirects = 0;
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
    QObject::connect(next, &QNetworkReply::downloadProgress, q, &Reply::progressChanged);
    QObject::connect(next, &QNetworkReply::finished, q, &Reply::onFinished);
}

QString Reply::Impl::refusal(QUrl const& from, QUrl const& target) const
{
    if (redirects >= kMaxRedirects)
        return QStringLiteral("too many redirects");
    if (!target.isValid() || !isHttpScheme(target))
        return QStringLiteral("not an HTTP address");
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
    done = true;
    if (reply && reply->isOpen())
        loaded = reply->readAll();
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
                d->follow(next);
                return;
            }
            P7::LogWrapper(P7::Warning, "network", __LINE__, __FILE__, __func__).textStream()
                << "Redirect to " << originText(next) << " not followed: " << why;
        }
    } catch (std::exception const& e) {
        P7::LogWrapper(P7::Error, "network", __LINE__, __FILE__, __func__).textStream()
            << "Redirect failed: " << e.what();
    } catch (...) {
        P7::LogWrapper(P7::Error, "network", __LINE__, __FILE__, __func__).textStream() << "Redirect failed";
    }
    d->finish();
}

} // namespace core::network
