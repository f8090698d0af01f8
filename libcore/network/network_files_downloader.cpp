#include "libcore/network/network_files_downloader.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/tsan_annotations.h"
#include "libcore/misc/zip_reader.h"
#include "libcore/network/http_only_access_manager.h"
#include "libcore/network/reply.h"
#include "libcore/network/timeouts.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRunnable>
#include <QStringList>
#include <QTemporaryFile>
#include <QTextStream>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <mutex>
#include <vector>

namespace core::network {

namespace {

enum SaveResult : int
{
    Saved = 0,
    WrittenShort = 1,
    DownloadFailed = 2,
    CannotCreateTemporary = 3,
    NotAnArchive = 4,
    CannotMove = 5,
    UnsafeName = 6,
    CannotSave = 7,
};

QString const temporaryPrefix = QStringLiteral("~");
QString const temporarySuffix = QStringLiteral(".part");

// What a reply holds before its bytes are written to the item's body file; Qt stops reading the socket when it is
// full, so this is about all the memory a download takes, whatever the size of its body.
constexpr qint64 replyBufferSize = qint64(1) << 20;

constexpr QIODevice::OpenMode temporaryOpenMode = QIODevice::WriteOnly | QIODevice::Unbuffered | QIODevice::Truncate;

struct Item
{
    QUrl address;
    QString folder;
    ArchiveType kind = ArchiveType::NoPacked;
    misc::ZipLimits limits;
    QNetworkReply* reply = nullptr;
    // The temporary file the body goes to as it arrives: "~name.part" beside the file it becomes, or for an
    // archive a file of its own in the folder (without a name there until it is whole, where the system offers
    // unnamed files), unpacked from there and removed. Opened at the headers of a good answer; until the item is
    // handed to the worker, whoever drops the item removes it.
    std::unique_ptr<QFile> bodyFile;
    // The bytes that arrived so far, also those not written (an error page, or after a failure below), and those
    // written to the body file.
    qint64 received = 0;
    qint64 written = 0;
    // Set when the reply was aborted for its body size.
    bool oversized = false;
    // A save failure met while the body arrived (unsafe name, no temporary file, a short write); the rest of the
    // body is let in unwritten so that a network failure or an oversized body still ends the run with 2.
    int failure = 0;
};

// Everything a save needs, copied out of the item so that the worker shares nothing with the downloader's thread.
struct SaveJob
{
    QUrl address;
    QString folder;
    ArchiveType kind = ArchiveType::NoPacked;
    misc::ZipLimits limits;
    // The closed temporary file holding the whole body; the worker moves it into place or removes it.
    QString bodyPath;
};

void logError(P7::SourceLocation const& where, QString const& text)
{
    VZ_LOG_AT(P7::Error, vz::log::Channel::Network, where) << text;
}

// The last segment of the path as the address carries it, decoded only afterwards: splitting the decoded path
// instead would hide an encoded "/" ("%2F") that names something outside the folder.
QString fileNameOf(QUrl const& address)
{
    QString const encodedPath = address.path(QUrl::FullyEncoded);
    QString const segment = encodedPath.mid(encodedPath.lastIndexOf(QLatin1Char('/')) + 1);
    return QUrl::fromPercentEncoding(segment.toLatin1());
}

bool isSafeFileName(QString const& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// Removes the file at the path when it goes, unless kept.
class RemovedUnlessKept
{
public:
    explicit RemovedUnlessKept(QString path) : m_path(std::move(path)) {}
    RemovedUnlessKept(RemovedUnlessKept const&) = delete;
    RemovedUnlessKept& operator=(RemovedUnlessKept const&) = delete;
    ~RemovedUnlessKept()
    {
        if (!m_kept)
            QFile::remove(m_path);
    }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

// The body is whole in its temporary file beside the destination; only the move is left. An existing file of that
// name is never replaced: the move fails and the old file stays as it was.
int saveSingleFile(SaveJob const& job)
{
    RemovedUnlessKept body(job.bodyPath);
    if (!QFile::rename(job.bodyPath, job.folder + fileNameOf(job.address)))
        return CannotMove;
    body.keep();
    return Saved;
}

int saveArchive(SaveJob const& job)
{
    // Declared before the reader, which keeps the file open, so that it goes after it.
    RemovedUnlessKept const archive(job.bodyPath);
    std::unique_ptr<misc::ZipReader> reader;
    try {
        reader = std::make_unique<misc::ZipReader>(job.bodyPath, job.limits);
    } catch (std::exception const& e) {
        logError(VZ_HERE, QStringLiteral("The download is no ZIP archive (%1), url: %2")
                              .arg(QString::fromUtf8(e.what()), job.address.toString()));
        return NotAnArchive;
    }
    // Bytes that merely start like an archive read as one without entries; unpacking "nothing" must not pass for
    // a finished installation.
    int const count = reader->fileCount();
    if (count <= 0) {
        logError(VZ_HERE,
                 QStringLiteral("The downloaded ZIP archive has no entries, url: %1").arg(job.address.toString()));
        return NotAnArchive;
    }

    // The files go straight into the folder and never over one that is there; every entry is inflated whole into
    // its temporary file before any gets its final name, so a refused archive leaves the folder as it was.
    misc::ZipExtractOptions options;
    options.makeFolders = false;
    options.replaceFiles = false;
    options.temporaryPrefix = temporaryPrefix;
    options.temporarySuffix = temporarySuffix;
    misc::ZipExtractResult const result = reader->extractAll(job.folder, options);
    switch (result.error) {
    case misc::ZipExtractError::None:
        return Saved;
    case misc::ZipExtractError::UnsafeName:
        logError(
            VZ_HERE,
            QStringLiteral("Refused to unpack the archive: %1, url: %2").arg(result.reason, job.address.toString()));
        return UnsafeName;
    case misc::ZipExtractError::InFolder:
    case misc::ZipExtractError::CannotCreate:
        logError(VZ_HERE,
                 QStringLiteral("Did not unpack the archive: %1, url: %2").arg(result.reason, job.address.toString()));
        return CannotCreateTemporary;
    case misc::ZipExtractError::WriteFailed:
        logError(VZ_HERE,
                 QStringLiteral("Did not unpack the archive: %1, url: %2").arg(result.reason, job.address.toString()));
        return WrittenShort;
    case misc::ZipExtractError::Exists:
        logError(VZ_HERE,
                 QStringLiteral("Did not unpack the archive: %1, url: %2").arg(result.reason, job.address.toString()));
        return CannotMove;
    case misc::ZipExtractError::Unsupported:
    case misc::ZipExtractError::Damaged:
    case misc::ZipExtractError::TooLarge:
        break;
    }
    logError(VZ_HERE, QStringLiteral("The downloaded ZIP archive has a damaged or refused %1, url: %2")
                          .arg(result.reason, job.address.toString()));
    return NotAnArchive;
}

// Runs on the worker thread, where an escaping exception would end the process.
int saveFile(SaveJob const& job) noexcept
{
    try {
        RemovedUnlessKept leftOver(job.bodyPath);
        if (job.kind == ArchiveType::NoPacked || job.kind == ArchiveType::Zip)
            leftOver.keep();
        switch (job.kind) {
        case ArchiveType::NoPacked:
            return saveSingleFile(job);
        case ArchiveType::Zip:
            return saveArchive(job);
        }
        qDebug().noquote() << "[Error] Missing implementing of archive file saving! In class NetworkFilesDownloader";
        logError(VZ_HERE,
                 QStringLiteral("Unsupported archive kind %1, url: %2").arg(int(job.kind)).arg(job.address.toString()));
        return CannotSave;
    } catch (std::exception const& e) {
        logError(VZ_HERE, QStringLiteral("Saving a download failed: %1, url: %2")
                              .arg(QString::fromUtf8(e.what()), job.address.toString()));
    } catch (...) {
        logError(VZ_HERE, QStringLiteral("Saving a download failed, url: %1").arg(job.address.toString()));
    }
    return CannotSave;
}

} // namespace

namespace {
// What orders a save job with the thread that started it, for ThreadSanitizer.
char saveEdge = 0;
} // namespace

// How a worker finds its downloader once the save is done: under the mutex, and only while one is left. A move
// points it at the new object; destruction clears it, so a worker that outlives its downloader finishes unobserved.
struct SaveLink
{
    std::mutex mutex;
    NetworkFilesDownloader* owner = nullptr;
    // A result told by fileSaved() and not yet taken by fileFinished(). It tells a move that the signal may have
    // gone to the old object, and makes fileFinished() act once per saved file, whoever calls it.
    bool resultPending = false;
};

struct NetworkFilesDownloader::Impl
{
    // The object this part belongs to; changed by a move, read on the downloader's thread only.
    NetworkFilesDownloader* q = nullptr;
    std::unique_ptr<QNetworkAccessManager> manager = std::make_unique<HttpOnlyAccessManager>();
    // The receiver of the replies' signals, so that a move leaves their connections as they are.
    std::unique_ptr<QObject> replyReceiver = std::make_unique<QObject>();
    std::vector<Item> items;
    std::atomic<bool> running{false};
    // Between handing a file to the worker and its fileSaved().
    bool saving = false;
    quint32 totalCount = 0;
    qint32 doneCount = 0;
    std::atomic<int> lastError{0};
    std::atomic<double> progress{0.0};
    qint64 maxBodySize = defaultMaxBodySize;
    // -1: the manager's own policy; otherwise same-origin redirects, at most this many.
    int sameOriginRedirects = -1;
    std::shared_ptr<SaveLink> link = std::make_shared<SaveLink>();

    // Writes what arrived to the current item's body file, and aborts the reply once the body (or the length it
    // announces) is beyond the limit, before a byte over it reaches the disk. The abort may end the run, and the end
    // signal's receiver delete the downloader, before this returns: nothing is touched afterwards.
    void takeBody(QNetworkReply* reply, qint64 announced)
    {
        if (items.empty() || items.back().reply != reply || items.back().oversized)
            return;
        Item& item = items.back();
        if (announced <= maxBodySize) {
            QByteArray const piece = reply->readAll();
            if (piece.size() <= maxBodySize - item.received) {
                item.received += piece.size();
                writeBody(item, reply, piece);
                return;
            }
        }
        item.oversized = true;
        removeBodyFile(item);
        reply->abort();
    }

    // Only the body of a good answer is stored; an error page is let in and dropped, the reply's error ends the run.
    static void writeBody(Item& item, QNetworkReply* reply, QByteArray const& piece)
    {
        int const status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (item.failure != 0 || status < 200 || status > 299 || reply->error() != QNetworkReply::NoError)
            return;
        if (!item.bodyFile && !openBodyFile(item))
            return;
        if (piece.isEmpty())
            return;
        if (item.bodyFile->write(piece) != piece.size()) {
            item.failure = WrittenShort;
            removeBodyFile(item);
            return;
        }
        item.written += piece.size();
    }

    static bool openBodyFile(Item& item)
    {
        if (item.kind == ArchiveType::NoPacked) {
            QString const name = fileNameOf(item.address);
            if (!isSafeFileName(name)) {
                logError(VZ_HERE, QStringLiteral("Refused to save a download under the unsafe name \"%1\", url: %2")
                                      .arg(name, item.address.toString()));
                item.failure = UnsafeName;
                return false;
            }
            item.bodyFile = std::make_unique<QFile>(item.folder + temporaryPrefix + name + temporarySuffix);
            if (item.bodyFile->open(temporaryOpenMode))
                return true;
        } else {
            // An archive's own name may be that of one of its entries, whose temporary files lie beside it.
            auto file = std::make_unique<QTemporaryFile>(item.folder + temporaryPrefix +
                                                         QStringLiteral("download-XXXXXX") + temporarySuffix);
            file->setAutoRemove(false);
            bool const opened = file->open();
            item.bodyFile = std::move(file);
            if (opened)
                return true;
        }
        item.bodyFile.reset();
        item.failure = CannotCreateTemporary;
        return false;
    }

    static void removeBodyFile(Item& item)
    {
        if (!item.bodyFile)
            return;
        item.bodyFile->close();
        item.bodyFile->remove();
        item.bodyFile.reset();
    }

    Impl()
    {
        // A download host that sends the file elsewhere must not leave its redirect page saved as the file.
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
};

NetworkFilesDownloader::NetworkFilesDownloader(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    d->link->owner = this;
    connect(this, &NetworkFilesDownloader::fileSaved, this, &NetworkFilesDownloader::fileFinished,
            Qt::QueuedConnection);
}

NetworkFilesDownloader::NetworkFilesDownloader(NetworkFilesDownloader&& other) noexcept : QObject(nullptr)
{
    connect(this, &NetworkFilesDownloader::fileSaved, this, &NetworkFilesDownloader::fileFinished,
            Qt::QueuedConnection);
    *this = std::move(other);
}

NetworkFilesDownloader& NetworkFilesDownloader::operator=(NetworkFilesDownloader&& other) noexcept
{
    if (&other == this)
        return *this;
    detach();
    if (!other.d)
        return *this;

    bool resultPending = false;
    {
        // A worker that finishes meanwhile must find either the old owner with its part or the new one with it.
        std::lock_guard<std::mutex> lock(other.d->link->mutex);
        d = std::move(other.d);
        d->link->owner = this;
        resultPending = d->link->resultPending;
    }
    d->q = this;
    // The worker's fileSaved() went to the other object, which has nothing left to act on it.
    if (resultPending)
        QMetaObject::invokeMethod(this, &NetworkFilesDownloader::fileFinished, Qt::QueuedConnection);
    return *this;
}

NetworkFilesDownloader::~NetworkFilesDownloader()
{
    detach();
}

void NetworkFilesDownloader::detach()
{
    if (!d)
        return;
    {
        std::lock_guard<std::mutex> lock(d->link->mutex);
        d->link->owner = nullptr;
    }
    // A receiver of an end signal may delete this object while the reply that ended the run is still emitting its
    // finished(); the manager and its replies therefore go later, and nothing of them reaches this object again.
    for (Item& item : d->items) {
        if (item.reply) {
            disconnect(item.reply, nullptr, d->replyReceiver.get(), nullptr);
            item.reply->abort();
        }
        Impl::removeBodyFile(item);
    }
    d->manager.release()->deleteLater();
    d.reset();
}

bool NetworkFilesDownloader::PushToDownload(QUrl const& address, QString const& folder, ArchiveType kind,
                                            misc::ZipLimits const& limits)
{
    // An empty folder would become "/", the root of the file system.
    if (!d || !address.isValid() || folder.isEmpty() || d->running)
        return false;
    QString const destination = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    bool const queued = std::any_of(d->items.begin(), d->items.end(), [&](Item const& item) {
        return item.address == address && item.folder == destination;
    });
    if (queued)
        return false;
    Item item;
    item.address = address;
    item.folder = destination;
    item.kind = kind;
    item.limits = limits;
    d->items.push_back(std::move(item));
    return true;
}

void NetworkFilesDownloader::downloadUnpackAndSave()
{
    if (!d || d->items.empty() || d->running)
        return;
    d->running = true;
    d->saving = false;
    d->doneCount = 0;
    d->totalCount = quint32(d->items.size());
    d->progress = 0.0;
    startCurrentItem();
    d->lastError = 0;
    emit downloadingStarted();
}

void NetworkFilesDownloader::startCurrentItem()
{
    Item& item = d->items.back();
    QNetworkRequest request(item.address);
    request.setRawHeader("User-Agent", misc::commonUserAgent().toUtf8());
    if (d->sameOriginRedirects >= 0) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        request.setMaximumRedirectsAllowed(d->sameOriginRedirects);
    }
    auto const stall = requestTimeouts().stall.count();
    d->manager->setTransferTimeout(int(std::min<long long>(stall, INT_MAX)));
    item.reply = d->manager->get(request);
    item.reply->setReadBufferSize(replyBufferSize);
    connectReply(item.reply);
}

void NetworkFilesDownloader::connectReply(QNetworkReply* reply)
{
    Impl* const impl = d.get();
    // Qt reports an unknown total as -1, which must not turn into a huge unsigned total.
    connect(reply, &QNetworkReply::downloadProgress, impl->replyReceiver.get(), [impl](qint64 received, qint64 total) {
        impl->q->progressChanged(quint64(std::max<qint64>(received, 0)), quint64(std::max<qint64>(total, 0)));
    });
    // The body goes to disk as it arrives and the limit bounds what it may take there: the reply buffers little and
    // is emptied on every piece of data (the progress signal comes at most every 100 ms, hundreds of MiB late on a
    // fast line), and an announced length beyond the limit stops it at once.
    connect(reply, &QNetworkReply::readyRead, impl->replyReceiver.get(), [impl, reply] { impl->takeBody(reply, 0); });
    connect(reply, &QNetworkReply::metaDataChanged, impl->replyReceiver.get(), [impl, reply] {
        bool known = false;
        qint64 const announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        impl->takeBody(reply, known ? announced : 0);
    });
    connect(reply, &QNetworkReply::finished, impl->replyReceiver.get(), [impl] { impl->q->fileDownloaded(); });
}

void NetworkFilesDownloader::setMaxBodySize(qint64 bytes)
{
    if (d && bytes > 0 && bytes <= Reply::largestMaxBodySize && !d->running)
        d->maxBodySize = bytes;
}

void NetworkFilesDownloader::setSameOriginRedirects(int maxRedirects)
{
    if (d && maxRedirects >= 0 && !d->running)
        d->sameOriginRedirects = maxRedirects;
}

qint64 NetworkFilesDownloader::maxBodySize() const
{
    return d ? d->maxBodySize : defaultMaxBodySize;
}

bool NetworkFilesDownloader::isRunning() const
{
    return d && d->running;
}

double NetworkFilesDownloader::totalProgress() const
{
    return d ? d->progress.load() : 0.0;
}

int NetworkFilesDownloader::lastError() const
{
    return d ? d->lastError.load() : 0;
}

void NetworkFilesDownloader::clearTasks()
{
    if (!d || d->running)
        return;
    dropItems();
}

void NetworkFilesDownloader::dropItems()
{
    for (Item& item : d->items) {
        if (item.reply) {
            disconnect(item.reply, nullptr, d->replyReceiver.get(), nullptr);
            item.reply->deleteLater();
        }
        Impl::removeBodyFile(item);
    }
    d->items.clear();
}

void NetworkFilesDownloader::progressChanged(quint64 downloaded, quint64 total)
{
    if (!d || !d->running || d->totalCount == 0)
        return;
    double const count = double(d->totalCount);
    double const current = total > 0 ? std::min(1.0, double(downloaded) / double(total)) : 0.0;
    d->progress = current / count + double(d->doneCount) / count;
    emit downloadingProgressChanged(d->progress);
}

void NetworkFilesDownloader::finishIncorrectly(int code)
{
    d->lastError = code;
    dropItems();
    d->saving = false;
    // Cleared before the signal: its receiver may delete this object.
    d->running = false;
    emit downloadingFinishedIncorrectly();
}

void NetworkFilesDownloader::fileDownloaded()
{
    if (!d || !d->running || d->saving || d->items.empty())
        return;
    Item& item = d->items.back();
    QNetworkReply* const reply = item.reply;
    if (!reply || !reply->isFinished())
        return;

    if (!item.oversized)
        d->takeBody(reply, 0);
    if (item.oversized) {
        logError(VZ_HERE, QStringLiteral("Downloading stopped: the body is larger than the limit of %1 bytes, url: %2")
                              .arg(d->maxBodySize)
                              .arg(item.address.toString()));
        finishIncorrectly(DownloadFailed);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        logError(VZ_HERE, QStringLiteral("Downloading failed. httpCode: %1 Qt error: %2 (%3) url: %4")
                              .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
                              .arg(int(reply->error()))
                              .arg(reply->errorString())
                              .arg(item.address.toString()));
        finishIncorrectly(DownloadFailed);
        return;
    }
    // An empty body brings no data to open the file at.
    if (item.failure == 0 && !item.bodyFile)
        Impl::openBodyFile(item);
    if (item.failure == 0 && !item.bodyFile->flush())
        item.failure = WrittenShort;
    if (item.failure != 0) {
        finishIncorrectly(item.failure);
        return;
    }
    // Asked while the file is open: an archive's file may have had no name in the folder until now.
    QString const bodyPath = item.bodyFile->fileName();
    item.bodyFile->close();
    // Whatever made the file shorter than what arrived must not pass for a whole file.
    if (QFileInfo(bodyPath).size() != item.written) {
        finishIncorrectly(WrittenShort);
        return;
    }

    // The worker gets the item's values and the file as its own; from here it moves or removes the file.
    SaveJob job{item.address, item.folder, item.kind, item.limits, bodyPath};
    item.bodyFile.reset();
    d->saving = true;
    // Qt's global pool, which the application waits for as it ends: a save never runs past the program's end.
    QRunnable* const save = QRunnable::create([link = d->link, job = std::move(job)]() {
        misc::tsan::acquire(&saveEdge);
        int const result = saveFile(job);
        std::lock_guard<std::mutex> lock(link->mutex);
        if (NetworkFilesDownloader* const owner = link->owner) {
            owner->d->lastError = result;
            link->resultPending = true;
            // Only queued under the mutex, which keeps the owner alive meanwhile (its destruction clears the owner
            // under it first, and drops the queued call with the object): the signal is emitted on the
            // downloader's thread with no lock held, so a receiver never runs inside this lock.
            QMetaObject::invokeMethod(owner, "fileSaved", Qt::QueuedConnection);
        }
    });
    // The pool hands the job over under locks ThreadSanitizer cannot see.
    misc::tsan::release(&saveEdge);
    QThreadPool::globalInstance()->start(save);
}

void NetworkFilesDownloader::fileFinished()
{
    if (!d || !d->saving)
        return;
    {
        std::lock_guard<std::mutex> lock(d->link->mutex);
        if (!d->link->resultPending)
            return;
        d->link->resultPending = false;
    }
    d->saving = false;

    int const error = d->lastError;
    if (error != Saved || d->items.empty()) {
        logError(VZ_HERE, QStringLiteral("Saving a downloaded file failed with code %1").arg(error));
        finishIncorrectly(error != Saved ? error : CannotSave);
        return;
    }

    Item& done = d->items.back();
    if (done.reply) {
        disconnect(done.reply, nullptr, d->replyReceiver.get(), nullptr);
        done.reply->deleteLater();
    }
    d->items.pop_back();
    // The state is settled before the signals: their receivers may delete this object or move the run into another
    // one, which then carries on with the next request already bound to it.
    bool const finished = d->items.empty();
    if (finished) {
        d->running = false;
    } else {
        startCurrentItem();
        ++d->doneCount;
    }
    QPointer<NetworkFilesDownloader> const self(this);
    emit oneFileDownloaded();
    if (finished && self && d)
        emit downloadingFinishedSuccessfully();
}

} // namespace core::network

#include "moc_network_files_downloader.cpp"
