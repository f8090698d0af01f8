#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <memory>

namespace core::network {

class CurlTransfer;

// Posts bodies through libcurl's multi interface, driven by the event loop of the thread that made the poster: no
// thread of its own, nothing that blocks. One poster per thread that posts; its transfers share one connection
// cache, so that posts to one origin go over one kept-alive connection, and each request goes out with its
// headers and a small body in one write. Made, used and destroyed on one thread.
//
// Addresses other than http and https, redirects (a 3xx answer is an error), bodies above a transfer's limit and
// transfers that stall for the program's stall limit end as failures. Logs under "network", naming the host at
// most: paths and queries may carry tokens.
class CurlPoster : public QObject
{
    Q_OBJECT

public:
    explicit CurlPoster(QObject* parent = nullptr);
    // Transfers still running end as failures; their finished() still comes (queued).
    ~CurlPoster() override;

    // A POST of the body with the headers ("Name", "value"; an empty value sends the header empty). libcurl's
    // "Expect: 100-continue" is never sent. The caller owns the transfer; destroying it (also from a slot on its
    // finished()) ends it. A transfer that cannot start (an address other than http or https, a header name or
    // value with a line break in it) fails without anything sent; its finished() comes queued as well.
    CurlTransfer* post(QUrl const& url, QByteArray const& body, QList<QPair<QByteArray, QByteArray>> const& headers);

    // Posts made after it go straight to their hosts, whatever proxy the environment names (http_proxy and the
    // like): for devices on the local network.
    void bypassProxy();

private:
    friend class CurlTransfer;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One post of a CurlPoster.
class CurlTransfer : public QObject
{
    Q_OBJECT

public:
    ~CurlTransfer() override;

    bool isFinished() const;
    bool isFailed() const;
    // 0 when the transfer worked and the HTTP status was 2xx; else libcurl's code of what went wrong
    // (CURLE_HTTP_RETURNED_ERROR for another HTTP status, CURLE_FILESIZE_EXCEEDED for a body above the limit,
    // CURLE_ABORTED_BY_CALLBACK for an abort, CURLE_UNSUPPORTED_PROTOCOL for an address that is not http or https).
    int error() const;
    // What went wrong, for a log line: "HTTP status 404", the body limit, or libcurl's text. Empty when it worked.
    QString errorString() const;
    // -1 when no HTTP answer arrived.
    int httpCode() const;
    // The body; empty on failure.
    QByteArray loadedData() const;
    // An announced or received body above it ends the transfer as a failure. kMaxBodyBytes unless set.
    void setMaxBodySize(qint64 bytes);
    // Ends a running transfer as a failure; finished() still comes, queued. Nothing once it finished.
    void abort();

signals:
    // Once, after the answer or the failure; never from inside post().
    void finished();

private:
    friend class CurlPoster;
    CurlTransfer();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network
