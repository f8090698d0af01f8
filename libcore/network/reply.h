#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>

#include <memory>

namespace core::network {

// One asynchronous request, followed through its redirects. The Qt reply of each step is owned here and
// replaced when a redirect is followed; finished() comes once, after the last answer has been read.
class Reply : public QObject
{
    Q_OBJECT

public:
    // The most redirects one request follows; the next redirect answer becomes the result.
    static constexpr int kMaxRedirects = 10;

    // Both take ownership of a started Qt reply; a null one throws std::invalid_argument. The body of the second
    // form is sent again when a redirect stays on the same origin.
    explicit Reply(QNetworkReply* reply);
    Reply(QNetworkReply* reply, QByteArray const& body);
    ~Reply() override;

    void abort();

    bool isRunning() const;
    bool isFinished() const;
    bool isFailed() const;
    QNetworkReply::NetworkError error() const;
    // -1 when no HTTP answer arrived.
    int httpCode() const;
    // The body of the last answer; valid after finished().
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
