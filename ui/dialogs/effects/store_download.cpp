/*
 * Fetches one body over HTTP under a total time limit, a stall limit and a size limit, handling
 * 301 answers itself so that each address is compared with the origin before it is asked for.
 * start() checks the link and arms the deadline, ask() issues one request, and onReadyRead()
 * gathers the bytes until onFinished() either asks for the redirect target or ends the download.
 * Failures go through fail() and every end goes through finish(), which emits the result and
 * schedules the object's deletion. m_ended turns whatever arrives later into a no-op.
 */
#include "ui/dialogs/effects/store_download.h"

#include "libcore/log/log_wrapper.h"
#include "ui/dialogs/effects/store_address.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace ui::dialogs::effects {

namespace {

constexpr vz::log::Channel downloadLog = vz::log::Channel::Ui;

} // namespace

StoreDownload::StoreDownload(QNetworkAccessManager* network, QUrl const& link, QUrl const& origin,
                             StoreLimits const& limits, QObject* parent)
    : QObject(parent), m_network(network), m_link(link), m_origin(origin), m_limits(limits),
      m_index(downloadIndex(link))
{
    // Armed once in start() and not renewed by ask(): with the default limits the first request
    // and up to five redirects share the same ten minutes.
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { fail("it took too long"); });
}

StoreDownload::~StoreDownload()
{
    // Matters when the object is destroyed before its end: the running request is aborted and
    // `ended` is not emitted. After finish() there is no reply left to drop.
    dropReply();
}

void StoreDownload::start()
{
    if (!isOnOrigin(m_link, m_origin)) {
        VZ_LOG(P7::Warning, downloadLog) << "An effect download from " << originText(m_link)
                                         << " was refused: downloads come from the store's own site only";
        // With `this` as context the queued call is discarded if the object is destroyed before
        // the event loop gets to it.
        QMetaObject::invokeMethod(
            this, [this] { fail("the link lies off the store"); }, Qt::QueuedConnection);
        return;
    }
    m_deadline.start(m_limits.totalTimeoutMs);
    ask(m_link);
}

void StoreDownload::ask(QUrl const& url)
{
    // On a redirect the answered reply is still held here, and its body must not become the
    // beginning of the package.
    dropReply();
    m_body.clear();
    QNetworkRequest request(url);
    // Redirects are this object's own decision, one at a time.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Applies to each request separately. When it expires Qt aborts the reply, which then arrives
    // in onFinished() as a failed transfer.
    request.setTransferTimeout(m_limits.stallTimeoutMs);
    m_reply = m_network->get(request);
    // Refuses an oversized body before it is received. Without a readable length `known` stays
    // false and the count in onReadyRead() alone decides; a length equal to the bound passes.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        bool known = false;
        qint64 const length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > m_limits.maxBodyBytes)
            fail("its announced length is beyond the bound");
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &StoreDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &StoreDownload::onFinished);
}

void StoreDownload::onReadyRead()
{
    if (!m_reply || m_ended)
        return;
    // Checked before the bytes are copied: with a bound of 100 and 90 held, 10 more are taken and
    // 11 end the download.
    qint64 const room = m_limits.maxBodyBytes - m_body.size();
    if (m_reply->bytesAvailable() > room) {
        fail("its body grew beyond the bound");
        return;
    }
    m_body += m_reply->readAll();
}

void StoreDownload::onFinished()
{
    if (!m_reply || m_ended)
        return;
    QNetworkReply* const reply = m_reply;
    QVariant const status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A transfer cut off, timed out or refused on the way is no answer, whatever its headers said: a package cut
    // short must not pass for a whole one. Errors of the answer itself (an HTTP status) leave the body as it came.
    QNetworkReply::NetworkError const error = reply->error();
    // Qt numbers its errors by group, with connection and proxy errors below ContentAccessDenied
    // (201). A timeout (OperationCanceledError, 5) therefore fails here, while a 404
    // (ContentNotFoundError, 203) goes on with its body.
    bool const transferFailed = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    if (!status.isValid() || transferFailed) {
        VZ_LOG(P7::Warning, downloadLog) << "An effect download failed: " << reply->errorString();
        fail("the network failed");
        return;
    }
    // Takes what is still buffered in the reply. This can itself cross the bound and end the
    // download, so m_ended is tested again.
    onReadyRead();
    if (m_ended)
        return;
    // The target may be relative, so it is resolved against the address that answered before its
    // origin is compared.
    if (status.toInt() == 301) {
        QUrl const target =
            reply->url().resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        // Tested before counting: with a limit of 5 the fifth 301 is followed (4 >= 5 is false)
        // and the sixth ends the download.
        if (m_redirects >= m_limits.maxRedirects) {
            fail("it was redirected too often");
            return;
        }
        if (!isOnOrigin(target, m_origin)) {
            VZ_LOG(P7::Warning, downloadLog) << "An effect download redirected to " << originText(target)
                                             << " was dropped: downloads come from the store's own site only";
            fail("it was redirected off the store");
            return;
        }
        ++m_redirects;
        ask(target);
        return;
    }
    // Whatever else came is the package; the catalogue reads it whole and refuses what is none.
    finish(m_body, true);
}

void StoreDownload::fail(char const* why)
{
    if (m_ended)
        return;
    VZ_LOG(P7::Warning, downloadLog) << "An effect download from the store was dropped: " << why;
    finish(QByteArray(), false);
}

void StoreDownload::finish(QByteArray const& body, bool delivered)
{
    if (m_ended)
        return;
    // Set before the signal, so a slot that leads back into this object finds it ended. Deletion
    // is deferred, so directly connected slots can still read index() and redirectsFollowed().
    m_ended = true;
    m_deadline.stop();
    dropReply();
    emit ended(body, delivered);
    deleteLater();
}

void StoreDownload::dropReply()
{
    if (!m_reply)
        return;
    // abort() emits finished() at once, so the member is cleared and the connections are cut
    // first; otherwise onFinished() would run again from here. The reply is deleted later because
    // this may be running inside one of its own signals.
    QNetworkReply* const reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

} // namespace ui::dialogs::effects

#include "moc_store_download.cpp"
