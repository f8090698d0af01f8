#pragma once

#include "libcore/network/network_files_downloader.h"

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
//
// The body is written as it arrives to a file of its own in the system temp folder (readable by the owner only;
// named temporaryFilePrefix and six random characters, from the start or, where the system offers unnamed files, once
// the body is whole), so the task holds a few MiB in memory whatever the size of the body. The file is removed on
// every way out: success, failure, abort and destruction. A task that cannot make or write that file, or cannot map
// it for the processing function, fails with QNetworkReply::UnknownContentError.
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

    // Runs on Qt's global thread pool; true means the task finished well. The bytes are a view over a read-only
    // memory map of the body's file (empty for an empty body): they are valid only during the call, which must
    // copy what it keeps (QByteArray(data.constData(), data.size())), since even a copy of the QByteArray still
    // points into the map, which goes with the file once the function has returned.
    using ProcessingFunction = std::function<bool(QByteArray const&)>;

    // What a task fetches are whole files (a background picture or movie), larger than the answers the request
    // manager's own bound is made for; this is the files downloader's bound.
    static constexpr qint64 defaultMaxBodySize = NetworkFilesDownloader::defaultMaxBodySize;

    // The start of the name of a body's file in the system temp folder.
    static constexpr char const* temporaryFilePrefix = "vezmora-download-";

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

    // The most body bytes the task's download may bring, and so the most disk space its file takes; a body announced
    // or received above it fails the task (the error QNetworkReply::UnknownContentError) and its processing function
    // is not called. Applies to the requests handed over afterwards; ignored outside 1 byte to
    // Reply::largestMaxBodySize.
    void setMaxBodySize(qint64 bytes);
    qint64 maxBodySize() const;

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
