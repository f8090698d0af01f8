#pragma once

#include <QNetworkReply>
#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QByteArray;

namespace core::network {

class Reply;

// One file to fetch and, optionally, to process on a pool thread once its bytes have arrived (for example:
// unpack and store a background). The status, progress and error may be read from any thread; the task itself
// lives on the thread that created it, and its signals come from there, never while its lock is held.
class DownloadTask : public QObject
{
    Q_OBJECT

public:
    enum class Status
    {
        Idle = 0,
        Downloading = 1,
        Extracting = 2,
        Failed = 3,
        Finished = 4,
        Aborted = 5,
    };

    // Runs on Qt's global thread pool with a copy of the downloaded bytes; true means the task finished well.
    using ProcessingFunction = std::function<bool(QByteArray const&)>;

    DownloadTask(std::string const& url, ProcessingFunction processing);
    ~DownloadTask() override;

    std::string url() const;
    Status status() const;
    double progress() const;
    QNetworkReply::NetworkError error() const;
    // Failed, Finished or Aborted.
    bool isFinished() const;

    // Stops a task that is idle or downloading; once the bytes are in, the task runs to its own end.
    void abort();

    // Takes ownership of the started request (the download manager hands it over).
    void acquireReply(Reply* reply);
    void releaseReply();

signals:
    void progressChanged();
    void statusChanged();
    void errorOccured(QNetworkReply::NetworkError error);
    void finished();

public slots:
    void onProgress(qint64 loaded, qint64 total);
    void onDownloadingFinished();
    void onExtractionFinished();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network
