#include "libcore/network/download_task.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/tsan_annotations.h"
#include "libcore/network/reply.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QMutex>
#include <QTemporaryFile>
#include <QTextStream>
#include <QtConcurrent>

#include <climits>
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

// How the processing of a body ended.
enum Verdict : int
{
    Rejected = 0,
    Accepted = 1,
    // The body's file could not be mapped; the function was not called.
    Unreadable = 2,
};

void logTaskError(std::string const& url, QString const& text)
{
    P7::LogWrapper(P7::Error, vz::log::Channel::Network, __LINE__, __FILE__, __func__).textStream()
        << text << " url: " << QString::fromStdString(url);
}

// The body's file in the system temp folder; QTemporaryFile makes it for the owner only and, where the system offers
// unnamed files, without a name until fileName() is asked for, so a body that never becomes whole never shows in the
// folder. Writes go straight to the file, so nothing is left to flush when it is mapped.
std::unique_ptr<QTemporaryFile> makeBodyFile(std::string const& url)
{
    // Qt names no folder at all for a temp folder that does not exist; the file must not land in the current one.
    QString const folder = QDir::tempPath();
    if (folder.isEmpty()) {
        logTaskError(url, QStringLiteral("Could not create a file for the download: there is no temp folder"));
        return nullptr;
    }
    auto file = std::make_unique<QTemporaryFile>(
        folder + QLatin1Char('/') + QLatin1String(DownloadTask::temporaryFilePrefix) + QStringLiteral("XXXXXX"));
    // The open mode with Unbuffered is QTemporaryFile's protected overload, reached through QFile.
    if (static_cast<QFile&>(*file).open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return file;
    logTaskError(url,
                 QStringLiteral("Could not create a file for the download in %1: %2").arg(folder, file->errorString()));
    return nullptr;
}

// Outside the task's lock: removing is disk I/O.
void discard(std::unique_ptr<QTemporaryFile> file)
{
    if (!file)
        return;
    file->close();
    file->remove();
}

// A finished body on its way to the pool, named by its path. The processing removes the file when it is done; the
// last holder does, should the processing never run.
class FinishedBody
{
public:
    explicit FinishedBody(QString path) : m_path(std::move(path)) {}
    ~FinishedBody() { remove(); }
    FinishedBody(FinishedBody const&) = delete;
    FinishedBody& operator=(FinishedBody const&) = delete;

    QString const& path() const { return m_path; }
    void remove()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
        m_path.clear();
    }

private:
    QString m_path;
};

} // namespace

struct DownloadTask::Impl
{
    Impl(std::string url, ProcessingFunction processing) : url(std::move(url)), processing(std::move(processing)) {}

    // Call with the lock held. The reply stops writing to the body file; the file is the caller's to discard,
    // outside the lock.
    std::unique_ptr<QTemporaryFile> takeBodyFile()
    {
        if (reply)
            reply->setBodySink(nullptr);
        return std::move(bodyFile);
    }

    // Call with the lock held; discard the file it gives outside the lock.
    std::unique_ptr<QTemporaryFile> releaseReply(DownloadTask* q)
    {
        std::unique_ptr<QTemporaryFile> file = takeBodyFile();
        if (!reply)
            return file;
        QObject::disconnect(reply, nullptr, q, nullptr);
        reply->deleteLater();
        reply = nullptr;
        return file;
    }

    std::string const url;
    ProcessingFunction const processing;
    QFutureWatcher<int> watcher;

    mutable QMutex mutex;
    Reply* reply = nullptr;
    // Where the current reply writes its body; only the task's thread touches the file itself.
    std::unique_ptr<QTemporaryFile> bodyFile;
    Status status = Status::Idle;
    qint64 maxBodySize = defaultMaxBodySize;
    double progress = 0.0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

namespace {

// The pool thread must never see an exception leave the processing function; one that does fails the task.
bool callProcessing(DownloadTask::ProcessingFunction const& processing, QByteArray const& data, std::string const& url)
{
    try {
        return processing(data);
    } catch (std::exception const& e) {
        P7::LogWrapper(P7::Error, vz::log::Channel::Network, __LINE__, __FILE__, __func__).textStream()
            << "Processing of a download failed: " << e.what() << " url: " << QString::fromStdString(url);
    } catch (...) {
        P7::LogWrapper(P7::Error, vz::log::Channel::Network, __LINE__, __FILE__, __func__).textStream()
            << "Processing of a download failed with an unknown exception. url: " << QString::fromStdString(url);
    }
    return false;
}

// On the pool: the body is read through a read-only map of its file, valid for the call only; the file goes when
// the function has returned, before the task hears the verdict.
int runProcessing(DownloadTask::ProcessingFunction const& processing, std::shared_ptr<FinishedBody> const& body,
                  std::string const& url)
{
    struct RemovedAtEnd
    {
        FinishedBody& body;
        ~RemovedAtEnd() { body.remove(); }
    } const removed{*body};
    try {
        // Declared after the guard, so that it is closed (and unmapped) before the file goes.
        QFile file(body->path());
        if (!file.open(QIODevice::ReadOnly)) {
            logTaskError(url, QStringLiteral("Could not open the downloaded body: %1").arg(file.errorString()));
            return Unreadable;
        }
        qint64 const size = file.size();
        // The reply's own bound keeps a body far below this.
        if (size > INT_MAX) {
            logTaskError(url, QStringLiteral("The downloaded body of %1 bytes is too large to be processed").arg(size));
            return Unreadable;
        }
        if (size == 0)
            return callProcessing(processing, QByteArray(), url) ? Accepted : Rejected;
        uchar* const bytes = file.map(0, size);
        if (!bytes) {
            logTaskError(url, QStringLiteral("Could not map the downloaded body: %1").arg(file.errorString()));
            return Unreadable;
        }
        bool const ok =
            callProcessing(processing, QByteArray::fromRawData(reinterpret_cast<char const*>(bytes), int(size)), url);
        file.unmap(bytes);
        return ok ? Accepted : Rejected;
    } catch (std::exception const& e) {
        logTaskError(url, QStringLiteral("Processing of a download failed: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        logTaskError(url, QStringLiteral("Processing of a download failed"));
    }
    return Rejected;
}

} // namespace

DownloadTask::DownloadTask(std::string const& url, ProcessingFunction processing)
    : d(std::make_unique<Impl>(url, std::move(processing)))
{
    connect(&d->watcher, &QFutureWatcher<int>::finished, this, &DownloadTask::onExtractionFinished);
}

DownloadTask::~DownloadTask()
{
    // A processing function still running keeps its own copies, the body's file among them, and ends unobserved.
    std::unique_ptr<QTemporaryFile> file;
    {
        TaskLocker lock(d->mutex);
        file = d->releaseReply(this);
    }
    discard(std::move(file));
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
    std::unique_ptr<QTemporaryFile> file;
    {
        TaskLocker lock(d->mutex);
        if (d->status != Status::Idle && d->status != Status::Downloading)
            return;
        if (d->reply) {
            // The reply stays with the task; it only must not report back, nor write, any more.
            disconnect(d->reply, nullptr, this, nullptr);
            stopping = d->reply;
        }
        file = d->takeBodyFile();
        d->status = Status::Aborted;
    }
    // Qt ends an aborted reply synchronously, so this runs outside the lock.
    if (stopping)
        stopping->abort();
    discard(std::move(file));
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
    bool cannotStore = false;
    // Made before the lock is taken; a task that turns out to be aborted drops it again.
    std::unique_ptr<QTemporaryFile> file = makeBodyFile(d->url);
    std::unique_ptr<QTemporaryFile> previous;
    {
        TaskLocker lock(d->mutex);
        previous = d->releaseReply(this);
        if (d->status != Status::Aborted && !file) {
            d->status = Status::Failed;
            d->progress = 0.0;
            d->error = QNetworkReply::UnknownContentError;
            cannotStore = true;
        } else if (d->status != Status::Aborted) {
            // Before the event loop runs again, so before the first byte of the answer is taken.
            reply->setMaxBodySize(d->maxBodySize);
            reply->setBodySink(file.get());
            d->bodyFile = std::move(file);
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
    discard(std::move(previous));
    discard(std::move(file));
    if (reply) {
        // Aborted is final: a request handed over afterwards is stopped at once; and without a file for its body,
        // the request is of no use.
        reply->abort();
        reply->deleteLater();
        if (cannotStore) {
            emit statusChanged();
            emit errorOccured(QNetworkReply::UnknownContentError);
            emit finished();
        }
        return;
    }
    emit statusChanged();
    // A reply that has ended already will not say so again.
    if (endedAlready)
        QMetaObject::invokeMethod(this, &DownloadTask::onDownloadingFinished, Qt::QueuedConnection);
}

void DownloadTask::releaseReply()
{
    std::unique_ptr<QTemporaryFile> file;
    {
        TaskLocker lock(d->mutex);
        file = d->releaseReply(this);
    }
    discard(std::move(file));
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
    std::unique_ptr<QTemporaryFile> file;
    {
        TaskLocker lock(d->mutex);
        if (!d->reply)
            return;
        if (d->status == Status::Aborted)
            file = d->releaseReply(this);
        else if (d->status != Status::Downloading)
            return;
        else if (d->reply->isFailed()) {
            P7::LogWrapper(P7::Error, vz::log::Channel::Network, __LINE__, __FILE__, __func__).textStream()
                << "Downloading failed. httpCode: " << d->reply->httpCode() << " Qt error: " << d->reply->error()
                << " url: " << QString::fromStdString(d->url);
            error = d->error = d->reply->error();
            file = d->releaseReply(this);
            d->status = Status::Failed;
            outcome = Outcome::Failed;
        } else {
            d->progress = 1.0;
            file = d->takeBodyFile();
            if (!d->processing) {
                d->status = Status::Finished;
                outcome = Outcome::Finished;
            } else {
                d->status = Status::Extracting;
                outcome = Outcome::Extracting;
            }
        }
    }
    if (outcome == Outcome::Extracting) {
        // The pool opens the finished file read-only by its name and removes it once the function is done.
        auto body = std::make_shared<FinishedBody>(file ? file->fileName() : QString());
        if (file) {
            file->setAutoRemove(false);
            file->close();
            file.reset();
        }
        d->watcher.setFuture(QtConcurrent::run([processing = d->processing, body = std::move(body), url = d->url] {
            return runProcessing(processing, body, url);
        }));
    }
    discard(std::move(file));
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
    QFuture<int> const future = d->watcher.future();
    int const verdict = future.resultCount() > 0 ? future.result() : int(Rejected);
    {
        TaskLocker lock(d->mutex);
        // The task may have been handed a new request meanwhile; this verdict is then stale.
        if (d->status != Status::Extracting)
            return;
        d->status = verdict == Accepted ? Status::Finished : Status::Failed;
        if (verdict == Unreadable)
            d->error = QNetworkReply::UnknownContentError;
    }
    emit statusChanged();
    if (verdict == Unreadable)
        emit errorOccured(QNetworkReply::UnknownContentError);
    emit finished();
}

} // namespace core::network

#include "moc_download_task.cpp"
