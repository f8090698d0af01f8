#pragma once

#include "libcore/network/http.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>

#include <functional>
#include <memory>

class QIODevice;
class QUrl;

namespace core::network {

// One asynchronous request, followed through its redirects. The Qt reply of each step is owned here and
// replaced when a redirect is followed; finished() comes once, after the last answer has been read.
//
// The body is taken out of the Qt reply as it arrives and is bounded by maxBodySize(): an answer that announces a
// longer body is stopped before its body is read, one that sends more than that (with or without announcing it)
// is stopped as the bytes pass the limit. Such a reply ends as a failure (isBodyAboveLimit(), the error
// QNetworkReply::UnknownContentError, no data), and "Answer body above the limit of N bytes" is logged.
//
// By default the body is collected for loadedData(). A caller that expects a large body hands the reply a device
// instead (setBodySink()): each piece is then written there as it arrives, under the same limit, and nothing of it
// is held here beyond Qt's small read buffer.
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

    // From now on each piece of the body is written to the device as it arrives instead of being collected, and
    // loadedData() stays empty. The device is written from its position at this call; when a redirect is followed
    // it is brought back there (and a file cut there), so it ends up with the last answer's body only. A write that
    // fails, or a redirect that cannot bring the device back, ends the reply as a failure (isBodyWriteFailed(), the
    // error QNetworkReply::UnknownContentError), and "Writing the answer body failed" is logged. The device is not
    // owned; a caller that lets go of it first calls this with null, and what still arrives is then dropped.
    void setBodySink(QIODevice* sink);
    bool isBodyWriteFailed() const;

    // Redirects are followed only to addresses the filter accepts, on top of the checks every reply makes: for a
    // caller that may request one site only. A refused redirect is not followed, and its answer becomes the result
    // (logged as not followed). Applies to the redirects that arrive afterwards; an empty filter accepts all.
    void setRedirectFilter(std::function<bool(QUrl const&)> accepts);

    bool isRunning() const;
    bool isFinished() const;
    bool isFailed() const;
    // UnknownContentError for a body above the limit or one that could not be written to its device.
    QNetworkReply::NetworkError error() const;
    // -1 when no HTTP answer arrived.
    int httpCode() const;
    // The body of the last answer; valid after finished(). Empty when the body was above the limit, and when it went
    // to a device.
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
