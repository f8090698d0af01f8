#pragma once

#include "libcore/network/http.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>

#include <memory>

namespace core::network {

// One asynchronous request, followed through its redirects. The Qt reply of each step is owned here and
// replaced when a redirect is followed; finished() comes once, after the last answer has been read.
//
// The body is taken out of the Qt reply as it arrives and is bounded by maxBodySize(): an answer that announces a
// longer body is stopped before its body is read, one that sends more than that (with or without announcing it)
// is stopped as the bytes pass the limit. Such a reply ends as a failure (isBodyAboveLimit(), the error
// QNetworkReply::UnknownContentError, no data), and "Answer body above the limit of N bytes" is logged.
class Reply : public QObject
{
    Q_OBJECT

public:
    // The most redirects one request follows; the next redirect answer becomes the result.
    static constexpr int kMaxRedirects = 10;
    // The blocking helpers' bound: what goes through here (API answers, small files) is far below it.
    static constexpr qint64 defaultMaxBodySize = qint64(kMaxBodyBytes);
    // The body is held in one QByteArray, which cannot grow to 2 GiB.
    static constexpr qint64 largestMaxBodySize = qint64(1) << 30;

    // Both take ownership of a started Qt reply; a null one throws std::invalid_argument. The body of the second
    // form is sent again when a redirect stays on the same origin.
    explicit Reply(QNetworkReply* reply);
    Reply(QNetworkReply* reply, QByteArray const& body);
    ~Reply() override;

    void abort();

    // Applies to the bytes of the current answer from the next piece that arrives, and to every later answer.
    // Ignored outside 1 byte to largestMaxBodySize.
    void setMaxBodySize(qint64 bytes);
    qint64 maxBodySize() const;
    // The answer's body was, or announced to be, above maxBodySize(); the reply then ends as a failure.
    bool isBodyAboveLimit() const;

    bool isRunning() const;
    bool isFinished() const;
    bool isFailed() const;
    // UnknownContentError for a body above the limit.
    QNetworkReply::NetworkError error() const;
    // -1 when no HTTP answer arrived.
    int httpCode() const;
    // The body of the last answer; valid after finished(). Empty when the body was above the limit.
    QByteArray loadedData() const;

signals:
    void progressChanged(qint64 loaded, qint64 total);
    void finished();

public slots:
    void onFinished();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network
