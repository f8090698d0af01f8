#include "libcore/network/download_task.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/tsan_annotations.h"
#include "libcore/network/reply.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QMutex>
#include <QTextStream>
#include <QtConcurrent>

#include <exception>

namespace core::network {

namespace {

// A scoped hold of the task's QMutex that also tells ThreadSanitizer what the lock orders: Qt hands a contended
// QMutex over inside its own library, where the sanitizer cannot see it.
class TaskLocker
{
public:
    explicit TaskLocker(QMutex& mutex) : m_mutex(mutex)
    {
        m_mutex.lock();
        core::misc::tsan::acquire(&m_mutex);
    }
    ~TaskLocker()
    {
        core::misc::tsan::release(&m_mutex);
        m_mutex.unlock();
    }
    TaskLocker(TaskLocker const&) = delete;
    TaskLocker& operator=(TaskLocker const&) = delete;

private:
    QMutex& m_mutex;
};

} // namespace

struct DownloadTask::Impl
{
    Impl(std::string url, ProcessingFunction processing) : url(std::move(url)), processing(std::move(processing)) {}

    // Call with the lock held.
    void releaseReply(DownloadTask* q)
    {
        if (!reply)
            return;
        QObject::disconnect(reply, nullptr, q, nullptr);
        reply->deleteLater();
        reply = nullptr;
    }

    std::string const url;
    ProcessingFunction const processing;
    QFutureWatcher<bool> watcher;

    mutable QMutex mutex;
    Reply* reply = nullptr;
    Status status = Status::Idle;
    qint64 maxBodySize = defaultMaxBodySize;
    double progress = 0.0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

namespace {

// The pool thread must never see an exception leave the processing function; one that does fails the task.
bool runProcessing(DownloadTask::ProcessingFunction const& processing, QByteArray const& data, std::string const& url)
{
    try {
        return processing(data);
    } catch (std::exception const& e) {
        P7::LogWrapper(P7::Error, "network", __LINE__, __FILE__, __func__).textStream()
            << "Processing of a download failed: " << e.what() << " url: " << QString::fromStdString(url);
    } catch (...) {
        P7::LogWrapper(P7::Error, "network", __LINE__, __FILE__, __func__).textStream()
            << "Processing of a download failed with an unknown exception. url: " << QString::fromStdString(url);
    }
    return false;
}

} // namespace

DownloadTask::DownloadTask(std::string const& url, ProcessingFunction processing)
    : d(std::make_unique<Impl>(url, std::move(processing)))
{
    connect(&d->watcher, &QFutureWatcher<bool>::finished, this, &DownloadTask::onExtractionFinished);
}

DownloadTask::~DownloadTask()
{
    // A processing function still running keeps its own copies and ends unobserved.
    TaskLocker lock(d->mutex);
    d->releaseReply(this);
}

std::string DownloadTask::url() const
{
    return d->url;
}

DownloadTask::Status DownloadTask::status() const
{
    TaskLocker lock(d->mutex);
    return d->status;
}

double DownloadTask::progress() const
{
    TaskLocker lock(d->mutex);
    return d->progress;
}

QNetworkReply::NetworkError DownloadTask::error() const
{
    TaskLocker lock(d->mutex);
    return d->error;
}

bool DownloadTask::isFinished() const
{
    TaskLocker lock(d->mutex);
    return d->status == Status::Failed || d->status == Status::Finished || d->status == Status::Aborted;
}

void DownloadTask::abort()
{
    Reply* stopping = nullptr;
    {
        TaskLocker lock(d->mutex);
        if (d->status != Status::Idle && d->status != Status::Downloading)
            return;
        if (d->reply) {
            // The reply stays with the task; it only must not report back any more.
            disconnect(d->reply, nullptr, this, nullptr);
            stopping = d->reply;
        }
        d->status = Status::Aborted;
    }
    // Qt ends an aborted reply synchronously, so this runs outside the lock.
    if (stopping)
        stopping->abort();
    emit statusChanged();
    emit finished();
}

void DownloadTask::setMaxBodySize(qint64 bytes)
{
    if (bytes <= 0 || bytes > Reply::largestMaxBodySize)
        return;
    TaskLocker lock(d->mutex);
    d->maxBodySize = bytes;
}

qint64 DownloadTask::maxBodySize() const
{
    TaskLocker lock(d->mutex);
    return d->maxBodySize;
}

void DownloadTask::acquireReply(Reply* reply)
{
    if (!reply)
        return;
    bool endedAlready = false;
    {
        TaskLocker lock(d->mutex);
        d->releaseReply(this);
        if (d->status != Status::Aborted) {
            // Before the event loop runs again, so before the first byte of the answer is taken.
            reply->setMaxBodySize(d->maxBodySize);
            d->reply = reply;
            d->status = Status::Downloading;
            d->progress = 0.0;
            d->error = QNetworkReply::NoError;
            connect(reply, &Reply::progressChanged, this, &DownloadTask::onProgress);
            connect(reply, &Reply::finished, this, &DownloadTask::onDownloadingFinished);
            endedAlready = reply->isFinished();
            reply = nullptr;
        }
    }
    if (reply) {
        // Aborted is final: a request handed over afterwards is stopped at once.
        reply->abort();
        reply->deleteLater();
        return;
    }
    emit statusChanged();
    // A reply that has ended already will not say so again.
    if (endedAlready)
        QMetaObject::invokeMethod(this, &DownloadTask::onDownloadingFinished, Qt::QueuedConnection);
}

void DownloadTask::releaseReply()
{
    TaskLocker lock(d->mutex);
    d->releaseReply(this);
}

void DownloadTask::onProgress(qint64 loaded, qint64 total)
{
    // Small or unknown totals would only make the progress jump; the end sets 1.0 anyway.
    if (total < 4096)
        return;
    {
        TaskLocker lock(d->mutex);
        if (d->status != Status::Downloading)
            return;
        d->progress = static_cast<double>(loaded) / static_cast<double>(total);
    }
    emit progressChanged();
}

void DownloadTask::onDownloadingFinished()
{
    enum class Outcome
    {
        Nothing,
        Failed,
        Finished,
        Extracting,
    };
    Outcome outcome = Outcome::Nothing;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    {
        TaskLocker lock(d->mutex);
        if (!d->reply)
            return;
        if (d->status == Status::Aborted) {
            d->releaseReply(this);
            return;
        }
        if (d->status != Status::Downloading)
            return;
        if (d->reply->isFailed()) {
            P7::LogWrapper(P7::Error, "", __LINE__, __FILE__, __func__).textStream()
                << "Downloading failed. httpCode: " << d->reply->httpCode() << " Qt error: " << d->reply->error()
                << " url: " << QString::fromStdString(d->url);
            error = d->error = d->reply->error();
            d->releaseReply(this);
            d->status = Status::Failed;
            outcome = Outcome::Failed;
        } else {
            d->progress = 1.0;
            if (!d->processing) {
                d->status = Status::Finished;
                outcome = Outcome::Finished;
            } else {
                d->status = Status::Extracting;
                QByteArray const data = d->reply->loadedData();
                d->watcher.setFuture(QtConcurrent::run(
                    [processing = d->processing, data, url = d->url] { return runProcessing(processing, data, url); }));
                outcome = Outcome::Extracting;
            }
        }
    }
    switch (outcome) {
    case Outcome::Nothing:
        break;
    case Outcome::Failed:
        emit statusChanged();
        emit errorOccured(error);
        emit finished();
        break;
    case Outcome::Finished:
        emit progressChanged();
        emit statusChanged();
        emit finished();
        break;
    case Outcome::Extracting:
        emit progressChanged();
        emit statusChanged();
        break;
    }
}

void DownloadTask::onExtractionFinished()
{
    QFuture<bool> const future = d->watcher.future();
    bool const ok = future.resultCount() > 0 && future.result();
    {
        TaskLocker lock(d->mutex);
        // The task may have been handed a new request meanwhile; this verdict is then stale.
        if (d->status != Status::Extracting)
            return;
        d->status = ok ? Status::Finished : Status::Failed;
    }
    emit statusChanged();
    emit finished();
}

} // namespace core::network
