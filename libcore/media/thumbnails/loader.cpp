#include "libcore/media/thumbnails/loader.h"

#include "libcore/media/movie/video_file_info.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/image_reader.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/tsan_annotations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QRunnable>
#include <QSettings>
#include <QThreadPool>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace core::media::thumbnails {

QDataStream& operator<<(QDataStream& stream, CachedItem const& item)
{
    return stream << static_cast<qint64>(item.id) << static_cast<qint64>(item.duration);
}

QDataStream& operator>>(QDataStream& stream, CachedItem& item)
{
    qint64 id = 0;
    qint64 duration = 0;
    stream >> id >> duration;
    item.id = static_cast<std::uint64_t>(id);
    item.duration = duration;
    return stream;
}

namespace {

QString const kCacheMapKey = QStringLiteral("cache_map");
// Not among the built-in resources: the placeholder stays empty, and a movie without a readable frame fails.
QString const kPlaceholderPath = QStringLiteral(":images/gallery/no_image.jpg");

// Qt's PNG quality 80 is zlib's fastest level: on photographs it writes a thumbnail in about half the time of the
// default level, for files a few per cent larger, and reads them as fast.
constexpr int kCacheFileQuality = 80;

// Queued thumbnails whose cache files may wait for the queue to empty. Enough for a screen of them to be answered
// before any is written; beyond it the oldest is written first, so that a long run of requests keeps its memory.
constexpr std::size_t kMaxPendingCacheFiles = 48;

// Below every request, so that a cache file is written only while no request waits.
constexpr int kCacheFilePriority = -1;

// A scoped lock on a QMutex that also tells ThreadSanitizer what it orders: Qt's libraries are not built with it,
// so their mutex is invisible to it.
class Locker
{
public:
    explicit Locker(QMutex& mutex) : m_mutex(mutex)
    {
        m_mutex.lock();
        core::misc::tsan::acquire(&m_mutex);
    }
    ~Locker()
    {
        core::misc::tsan::release(&m_mutex);
        m_mutex.unlock();
    }
    Locker(Locker const&) = delete;
    Locker& operator=(Locker const&) = delete;

private:
    QMutex& m_mutex;
};

// One queued request; the pool deletes it once it has run. The pool hands it over under Qt's own locks, which
// ThreadSanitizer cannot see, so the hand-over is marked for it.
class RunnableLoader : public QRunnable
{
public:
    explicit RunnableLoader(std::function<void()> job) : m_job(std::move(job))
    {
        setAutoDelete(true);
        core::misc::tsan::release(this);
    }
    void run() override
    {
        core::misc::tsan::acquire(this);
        m_job();
    }
    // A request dropped by clearQueue is deleted on the clearing thread, which need not be the one that made it (the
    // loader's thread queues the writing of cache files).
    ~RunnableLoader() override { core::misc::tsan::acquire(this); }

private:
    std::function<void()> m_job;
};

// The stored map names its type, so both types and their streaming are known before it is read.
void registerTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<CachedItem>("CachedItem");
        qRegisterMetaTypeStreamOperators<CachedItem>("CachedItem");
        qRegisterMetaType<CacheMap>("QMap<QString,CachedItem>");
        qRegisterMetaTypeStreamOperators<CacheMap>("QMap<QString,CachedItem>");
    });
}

} // namespace

class Loader::Impl
{
public:
    Impl(Loader* owner, QString const& keyPrefix);
    ~Impl();

    // A thumbnail made for a queued request, kept until its cache file is written.
    struct PendingCacheFile
    {
        QString path;
        std::uint64_t id = 0;
        QImage thumbnail;
        // The source's modification time before it was read: a source changed since is not cached from the
        // older pixels.
        QDateTime sourceModified;
    };

    void loadInRunnableFirst(QString const& path, int id);
    // A queued request answers before its cache file is written (deferCacheFile); the other makers write it at once.
    QImage loadThumbnail(QString const& path, bool deferCacheFile = false);
    QImage makeThumbnail(QString const& path, bool deferCacheFile);
    // With the lock held.
    void dropPendingCacheFile(std::uint64_t id);
    void queueCacheFileWriting();
    void writeOnePendingCacheFile();
    void writeCacheFile(PendingCacheFile const& pending);
    QString cacheFile(std::uint64_t id) const { return cacheFolder + QString::number(id) + QStringLiteral(".png"); }
    void keep(QFuture<QPixmap> const& future);

    Loader* const owner;
    QThreadPool queue;
    QString const keyPrefix;
    QString const cacheFolder = core::misc::galleryThumbnailsCacheFolder();
    QImage placeholder;

    // Guards the three below.
    QMutex lock;
    QSize thumbnailSize{-1, -1};
    CacheMap cacheMap;
    std::uint64_t nextId = 1;
    // Also guarded by the lock: queued thumbnails whose cache files are not written yet, oldest first, and whether
    // a writing job waits in the queue.
    std::deque<PendingCacheFile> pendingCacheFiles;
    bool cacheFileWritingQueued = false;

    // Marks, for ThreadSanitizer, the end of every maker that the destructor waits for with Qt's own means.
    char const makersDone = 0;

    // The out-of-queue makers the destructor waits for.
    QMutex futuresLock;
    QList<QFuture<QPixmap>> futures;
};

Loader::Impl::Impl(Loader* owner, QString const& keyPrefix) : owner(owner), keyPrefix(keyPrefix)
{
    queue.setMaxThreadCount(1);
    placeholder = QImage(kPlaceholderPath);
    registerTypes();

    if (QDir(cacheFolder).exists()) {
        QVariant stored = QSettings().value(keyPrefix + kCacheMapKey);
        int const mapType = qMetaTypeId<CacheMap>();
        if (stored.userType() == mapType)
            cacheMap = stored.value<CacheMap>();
        else if (stored.isValid() && stored.convert(mapType))
            cacheMap = stored.value<CacheMap>();
        std::uint64_t largest = 1;
        for (CachedItem const& item : std::as_const(cacheMap))
            largest = std::max(largest, item.id);
        nextId = largest + 1;
    } else {
        // With its parents: on a fresh data folder the cache would otherwise never be kept. The stored map then
        // names files that are gone, so it is not read and is overwritten at the end.
        QDir().mkpath(cacheFolder);
    }
}

Loader::Impl::~Impl()
{
    // Waiting requests are dropped; the running one and every out-of-queue maker end before the state goes.
    queue.clear();
    queue.waitForDone();
    QList<QFuture<QPixmap>> pending;
    {
        Locker locker(futuresLock);
        pending.swap(futures);
    }
    for (QFuture<QPixmap>& future : pending)
        future.waitForFinished();
    core::misc::tsan::acquire(&makersDone);

    // Every thumbnail made is kept: the cache files still waiting are written now.
    std::deque<PendingCacheFile> unwritten;
    {
        Locker locker(lock);
        unwritten.swap(pendingCacheFiles);
    }
    for (PendingCacheFile const& file : unwritten)
        writeCacheFile(file);

    CacheMap map;
    {
        Locker locker(lock);
        map = cacheMap;
    }
    QSettings settings;
    settings.setValue(keyPrefix + kCacheMapKey, QVariant::fromValue(map));
    settings.sync();
}

void Loader::Impl::loadInRunnableFirst(QString const& path, int id)
{
    QImage const picture = loadThumbnail(path, true);
    if (picture.isNull())
        emit owner->thumbnailLoadingFailure(id);
    else
        emit owner->thumbnailLoad(QPixmap::fromImage(picture), id);
    queueCacheFileWriting();
}

void Loader::Impl::dropPendingCacheFile(std::uint64_t id)
{
    pendingCacheFiles.erase(std::remove_if(pendingCacheFiles.begin(), pendingCacheFiles.end(),
                                           [id](PendingCacheFile const& file) { return file.id == id; }),
                            pendingCacheFiles.end());
}

void Loader::Impl::queueCacheFileWriting()
{
    {
        Locker locker(lock);
        if (pendingCacheFiles.empty() || cacheFileWritingQueued)
            return;
        cacheFileWritingQueued = true;
    }
    queue.start(new RunnableLoader([this] {
                    writeOnePendingCacheFile();
                    core::misc::tsan::release(&makersDone);
                }),
                kCacheFilePriority);
}

// One file per job, so that a request that comes meanwhile waits for at most one file.
void Loader::Impl::writeOnePendingCacheFile()
{
    PendingCacheFile file;
    {
        Locker locker(lock);
        cacheFileWritingQueued = false;
        if (pendingCacheFiles.empty())
            return;
        file = std::move(pendingCacheFiles.front());
        pendingCacheFiles.pop_front();
    }
    writeCacheFile(file);
    queueCacheFileWriting();
}

void Loader::Impl::writeCacheFile(PendingCacheFile const& pending)
{
    // A source changed since it was read would look cached with the older pixels; without a file the next request
    // makes it again.
    if (QFileInfo(pending.path).lastModified() != pending.sourceModified)
        return;
    QString const file = cacheFile(pending.id);
    // A cache file that cannot be written only means the thumbnail is made again next time.
    pending.thumbnail.save(file, "PNG", kCacheFileQuality);
    bool forgotten = false;
    {
        Locker locker(lock);
        auto const found = cacheMap.constFind(pending.path);
        forgotten = found == cacheMap.constEnd() || found->id != pending.id;
    }
    // removeFile came while the file was being written: no file outlives its entry.
    if (forgotten)
        QFile::remove(file);
}

QImage Loader::Impl::loadThumbnail(QString const& path, bool deferCacheFile)
{
    std::optional<CachedItem> entry;
    {
        Locker locker(lock);
        auto const found = cacheMap.constFind(path);
        if (found != cacheMap.constEnd())
            entry = found.value();
    }
    if (entry) {
        QFileInfo const cache(cacheFile(entry->id));
        QFileInfo const source(path);
        if (cache.exists() && source.exists() && cache.lastModified() >= source.lastModified())
            return QImage(cache.filePath(), "PNG");
    }
    return makeThumbnail(path, deferCacheFile);
}

QImage Loader::Impl::makeThumbnail(QString const& path, bool deferCacheFile)
{
    CachedItem entry;
    {
        Locker locker(lock);
        entry = cacheMap.value(path);
    }
    QDateTime const sourceModified = deferCacheFile ? QFileInfo(path).lastModified() : QDateTime();

    QImage picture;
    if (core::misc::isImage(path)) {
        picture = core::misc::ImageReader::loadFromPath(path);
    } else if (core::misc::isMovie(path)) {
        try {
            core::media::movie::VideoFileInfo const info = core::media::movie::videoFileInfo(path);
            picture = info.thumbnail;
            entry.duration = static_cast<std::int64_t>(info.duration);
        } catch (std::exception const&) {
            return placeholder;
        }
    } else {
        return {};
    }

    QSize size;
    {
        Locker locker(lock);
        if (entry.id == 0)
            entry.id = nextId++;
        size = thumbnailSize;
    }
    QImage scaled;
    if (!picture.isNull() && !size.isEmpty())
        scaled = picture.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
    // This thumbnail replaces any older one of the entry still waiting for its file.
    if (deferCacheFile) {
        std::optional<PendingCacheFile> oldest;
        {
            Locker locker(lock);
            cacheMap.insert(path, entry);
            dropPendingCacheFile(entry.id);
            if (!scaled.isNull())
                pendingCacheFiles.push_back({path, entry.id, scaled, sourceModified});
            if (pendingCacheFiles.size() > kMaxPendingCacheFiles) {
                oldest = std::move(pendingCacheFiles.front());
                pendingCacheFiles.pop_front();
            }
        }
        if (oldest)
            writeCacheFile(*oldest);
        return scaled;
    }
    {
        Locker locker(lock);
        dropPendingCacheFile(entry.id);
    }
    // A cache file that cannot be written only means the thumbnail is made again next time.
    if (!scaled.isNull())
        scaled.save(cacheFile(entry.id), "PNG", kCacheFileQuality);
    {
        Locker locker(lock);
        cacheMap.insert(path, entry);
    }
    return scaled;
}

void Loader::Impl::keep(QFuture<QPixmap> const& future)
{
    Locker locker(futuresLock);
    futures.erase(std::remove_if(futures.begin(), futures.end(), [](auto const& f) { return f.isFinished(); }),
                  futures.end());
    futures.append(future);
}

Loader::Loader(QString const& keyPrefix) : d(std::make_unique<Impl>(this, keyPrefix)) {}

Loader::~Loader()
{
    // The Impl waits for its makers, which emit this object's signals, while this object is still whole.
    d.reset();
}

void Loader::loadThumbnailAsync(QString const& path, int id)
{
    Impl* const impl = d.get();
    d->queue.start(new RunnableLoader([impl, path, id] {
                       impl->loadInRunnableFirst(path, id);
                       core::misc::tsan::release(&impl->makersDone);
                   }),
                   0);
}

void Loader::clearQueue()
{
    // The writing of cache files still waiting goes on: the thumbnails were made.
    d->queue.clear();
    {
        Locker locker(d->lock);
        d->cacheFileWritingQueued = false;
    }
    d->queueCacheFileWriting();
}

QPixmap Loader::loadThumbnail(QString const& path)
{
    return QPixmap::fromImage(d->loadThumbnail(path));
}

QFuture<QPixmap> Loader::loadThumbnailOutOfQueue(QString const& path)
{
    Impl* const impl = d.get();
    try {
        // The global pool hands the task over under Qt's own locks, which ThreadSanitizer cannot see.
        core::misc::tsan::release(&impl->futures);
        QFuture<QPixmap> const future = QtConcurrent::run([impl, path] {
            core::misc::tsan::acquire(&impl->futures);
            QPixmap thumbnail = QPixmap::fromImage(impl->loadThumbnail(path));
            core::misc::tsan::release(&impl->makersDone);
            return thumbnail;
        });
        d->keep(future);
        return future;
    } catch (...) {
        return QFuture<QPixmap>();
    }
}

void Loader::setThumbnailSize(QSize const& size)
{
    Locker locker(d->lock);
    d->thumbnailSize = size;
}

qint64 Loader::getDuration(QString const& path)
{
    Locker locker(d->lock);
    return d->cacheMap.value(path).duration;
}

void Loader::removeFile(QString const& path)
{
    std::optional<std::uint64_t> id;
    {
        Locker locker(d->lock);
        auto const found = d->cacheMap.find(path);
        if (found == d->cacheMap.end())
            return;
        id = found->id;
        d->cacheMap.erase(found);
        d->dropPendingCacheFile(*id);
    }
    // Outside the lock: no disk work while the makers wait for the map.
    QFile::remove(d->cacheFile(*id));
}

} // namespace core::media::thumbnails

#include "moc_loader.cpp"
