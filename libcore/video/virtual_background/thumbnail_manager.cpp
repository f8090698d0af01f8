/*
 * Produces thumbnails on a single worker thread and keeps the costly ones on disk. A request
 * returns an unfilled thumbnail at once and queues a job; the job tries the downloaded cache, the
 * web, the local cache and the background's own file in that order, fits the picture and fills the
 * thumbnail, with a null picture on failure. Downloads and movie frames are cached before the fit,
 * so one file serves requests of every size. Two slots drop cached files when a background is
 * removed or the downloadable list changes.
 */
#include "libcore/video/virtual_background/thumbnail_manager.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/movie/video_file_info.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/files.h"
#include "libcore/misc/image_reader.h"
#include "libcore/misc/storage_location.h"
#include "libcore/network/http.h"
#include "libcore/video/virtual_background/background_explorer.h"
#include "libcore/video/virtual_background/downloadable_backgrounds_explorer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUrl>

#include <atomic>
#include <exception>
#include <mutex>

namespace core::video::virtual_background {

namespace {

QString const kThumbnailNameEnding = QStringLiteral("_thumbnail");

void logLoadingException(QString const& text)
{
    P7::LogWrapper(P7::Error, vz::log::Channel::Effects, __LINE__, "libcore/video/virtual_background/thumbnail_manager",
                   "logLoadingException")
            .textStream()
        << text;
}

class Thumbnail : public IThumbnail
{
public:
    // The flag is read first: its acquire pairs with the release in fill(), so m_pixmap is not
    // touched while the worker may still be writing it.
    QPixmap pixmap() const override { return isLoaded() ? m_pixmap : QPixmap(); }
    bool isLoaded() const override { return m_loaded.load(std::memory_order_acquire); }

    // Once, from the job; the picture is in place before the flag is seen set.
    void fill(QImage const& image)
    {
        m_pixmap = QPixmap::fromImage(image);
        m_loaded.store(true, std::memory_order_release);
        emit pixmapChanged();
    }

private:
    std::atomic<bool> m_loaded{false};
    QPixmap m_pixmap;
};

} // namespace

QImage fitImageToSize(QImage const& image, QSize const& size)
{
    if (size.width() < 0 || size.height() < 0 || size == image.size())
        return image;
    if (size.width() == 0 || size.height() == 0 || image.isNull())
        return QImage();
    QImage const scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The scaled picture covers the size and overhangs on at most one axis, which is cut equally
    // on both sides. For 400x300 fitted to 100x100 it is 133x100, and the copy starts at x = (133
    // - 100) / 2 = 16.
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(),
                       size.height());
}

ThumbnailCache::ThumbnailCache(QString const& folder) : m_folder(folder)
{
    for (QString const& path : misc::filesInFolder(folder, false, false)) {
        QString const id = parseFilePath(path).id;
        // When two files carry the same id, the one listed later takes the entry.
        if (!id.isEmpty() && QFileInfo(path).isFile())
            m_files[id] = path;
    }
}

QString ThumbnailCache::cacheKey(QString const& id)
{
    // The catalogue's rule for ids, so the cache names its files as the catalogue names backgrounds.
    return plainId(id);
}

bool ThumbnailCache::save(QByteArray const& bytes, QString const& id, QString const& name, QString const& suffix)
{
    if (bytes.isEmpty() || id.isEmpty())
        return false;
    QString const folder = m_folder.absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    QString const key = cacheKey(id);
    QString const path = folder + QLatin1Char('/') + constructFileName(plainName(name), key, plainSuffix(suffix));
    if (!core::misc::liesDirectlyIn(path, folder))
        return false;
    // The bytes go to a temporary file that replaces the target only in commit(), so a failed
    // write leaves an earlier thumbnail of that name whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size() || !file.commit())
        return false;
    // The index learns of the file only after the commit, so load() is not sent to a file that is
    // not there yet.
    std::lock_guard<std::mutex> const lock(m_mutex);
    m_files[key] = path;
    return true;
}

QImage ThumbnailCache::load(QString const& id) const
{
    QString path;
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        auto const found = m_files.find(cacheKey(id));
        if (found != m_files.end())
            path = found->second;
    }
    return misc::ImageReader::loadFromPath(path);
}

bool ThumbnailCache::remove(QString const& id)
{
    QString const key = cacheKey(id);
    QString path;
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        auto const found = m_files.find(key);
        if (found == m_files.end())
            return false;
        path = found->second;
    }
    // The file is deleted outside the lock; the entry goes only when it still names that file.
    if (!QFile::remove(path) && QFileInfo::exists(path))
        return false;
    // The entry is looked up afresh because the lock was given up meanwhile: the old iterator may
    // be stale, and a save may have put another path under the key.
    std::lock_guard<std::mutex> const lock(m_mutex);
    auto const found = m_files.find(key);
    if (found != m_files.end() && found->second == path)
        m_files.erase(found);
    return true;
}

QSet<QString> ThumbnailCache::idSet() const
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    QSet<QString> ids;
    for (auto const& entry : m_files)
        ids.insert(entry.first);
    return ids;
}

QString ThumbnailCache::folder() const
{
    return m_folder.absolutePath();
}

ThumbnailManager::ThumbnailManager(BackgroundExplorer* explorer, DownloadableBackgroundsExplorer* downloadable,
                                   QObject* parent)
    : QObject(parent), m_explorer(explorer), m_downloadable(downloadable),
      m_downloadedCache(misc::downloadedBackgroundThumbnailsCacheFolder()),
      m_localCache(misc::backgroundThumbnailsCacheFolder())
{
    // One thread makes the jobs run in turn, which is why m_failedPaths needs no lock.
    m_pool.setMaxThreadCount(1);
    connect(m_explorer, &BackgroundExplorer::removed, this, &ThumbnailManager::onRemoved);
    connect(m_downloadable, &DownloadableBackgroundsExplorer::infoListChnaged, this,
            &ThumbnailManager::onInfoListChanged, Qt::QueuedConnection);
}

ThumbnailManager::~ThumbnailManager()
{
    // Queued jobs are dropped first, so that the wait covers just the running one. The thumbnails
    // of dropped jobs stay unloaded and never emit pixmapChanged().
    m_pool.clear();
    m_pool.waitForDone();
    // The pool's own wait is invisible to ThreadSanitizer; the last job's release of this mutex orders its work
    // before the members go.
    std::lock_guard<std::mutex> const done(m_jobEnd);
}

namespace {

// Whatever make() throws becomes a null picture, so fill() is reached either way and a waiting
// caller gets its signal. An exception leaving the job would end the program.
template <typename Make> void runThumbnailJob(Thumbnail& thumbnail, Make&& make)
{
    QImage image;
    try {
        image = make();
    } catch (std::exception const& error) {
        image = QImage();
        logLoadingException(QStringLiteral("Exception during thumbnail loading: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        image = QImage();
        logLoadingException(QStringLiteral("Exception during thumbnail loading."));
    }
    thumbnail.fill(image);
}

} // namespace

std::shared_ptr<IThumbnail> ThumbnailManager::loadAsync(QString const& id, QSize size)
{
    auto thumbnail = std::make_shared<Thumbnail>();
    // The job shares ownership of the thumbnail, so the caller may let go of it early. The manager
    // is captured as a bare pointer, which holds because the destructor waits for the running job.
    m_pool.start(
        [this, id, size, thumbnail] {
            runThumbnailJob(*thumbnail, [&] { return load(id, size); });
            std::lock_guard<std::mutex> const done(m_jobEnd);
        },
        0);
    return thumbnail;
}

std::shared_ptr<IThumbnail> ThumbnailManager::loadAsyncFromPath(QString const& path, QSize size)
{
    auto thumbnail = std::make_shared<Thumbnail>();
    m_pool.start(
        [this, path, size, thumbnail] {
            runThumbnailJob(*thumbnail, [&] { return loadFromPath(path, size); });
            std::lock_guard<std::mutex> const done(m_jobEnd);
        },
        0);
    return thumbnail;
}

QImage ThumbnailManager::load(QString const& id, QSize size)
{
    QImage image = tryDownload(id);
    if (image.isNull())
        image = m_localCache.load(id);
    if (image.isNull()) {
        BackgroundInfo const info = m_explorer->info(id);
        // A path that once gave no picture is not opened again while this manager lives. A missing
        // file is not recorded as failed, so it is tried again on the next request.
        if (!info.isValid() || m_failedPaths.contains(info.path) || !QFileInfo::exists(info.path))
            return QImage();
        if (misc::isMovie(info.path)) {
            image = videoFrame(info.path);
            if (!image.isNull()) {
                QByteArray jpeg;
                QBuffer buffer(&jpeg);
                buffer.open(QIODevice::WriteOnly);
                // The frame is stored unscaled. If encoding or saving fails, this request still
                // gets its picture and a later one reads the movie again.
                if (image.save(&buffer, "jpg"))
                    m_localCache.save(jpeg, info.id, info.name + kThumbnailNameEnding, QStringLiteral("jpg"));
            }
        } else {
            image = misc::ImageReader::loadFromPath(info.path);
        }
        if (image.isNull())
            m_failedPaths.insert(info.path);
    }
    return image.isNull() ? QImage() : fitImageToSize(image, size);
}

QImage ThumbnailManager::tryDownload(QString const& id)
{
    QImage image = m_downloadedCache.load(id);
    if (!image.isNull())
        return image;
    DownloadInfo const info = m_downloadable->info(id);
    if (info.thumbnailUrl.isEmpty())
        return QImage();
    QByteArray bytes;
    try {
        // Any failure of the download gives a null picture, and load() goes on to the local
        // sources. Nothing records the failure, so the next request for the id tries the network
        // again.
        std::vector<char> const body = network::loadDataFromUrl(info.thumbnailUrl, kMaxThumbnailBytes);
        bytes = QByteArray(body.data(), static_cast<int>(body.size()));
    } catch (...) {
        return QImage();
    }
    image = misc::ImageReader::loadFromData(bytes);
    if (image.isNull())
        return image;
    QString const fileName = QFileInfo(QUrl(info.thumbnailUrl).path()).fileName();
    // Everything after the first dot is taken: "sea.min.jpg" gives "min.jpg". QUrl's path() has
    // already left out a query.
    QString const suffix = fileName.section(QLatin1Char('.'), 1);
    // Only bytes that decoded get this far, and they are stored as received, without encoding them
    // again.
    m_downloadedCache.save(bytes, info.id, info.name + kThumbnailNameEnding, suffix);
    return image;
}

QImage ThumbnailManager::loadFromPath(QString const& path, QSize size)
{
    // A path the catalogue knows is handled by its id, which brings in the caches. Other paths are
    // read anew each time.
    QString const id = m_explorer->findIDByPath(path);
    if (!id.isEmpty())
        return load(id, size);
    if (!QFileInfo::exists(path))
        return QImage();
    QImage const image = misc::isMovie(path) ? videoFrame(path) : misc::ImageReader::loadFromPath(path);
    return image.isNull() ? QImage() : fitImageToSize(image, size);
}

QImage ThumbnailManager::videoFrame(QString const& path) const
{
    if (!path.startsWith(QLatin1Char(':')))
        return media::movie::videoFileInfo(path).thumbnail;
    // The movie reader needs a real file: the resource is copied out for as long as the frame takes.
    QTemporaryFile copy(misc::tempLocation() + QStringLiteral("/XXXXXX.") + QFileInfo(path).fileName());
    QFile resource(path);
    if (!copy.open() || !resource.open(QIODevice::ReadOnly))
        return QImage();
    QByteArray const bytes = resource.readAll();
    // The reader opens the copy by name, so buffered bytes must be flushed to the file first. The
    // copy is deleted when it goes out of scope, after the frame was taken.
    if (copy.write(bytes) != bytes.size() || !copy.flush())
        return QImage();
    return media::movie::videoFileInfo(copy.fileName()).thumbnail;
}

void ThumbnailManager::onRemoved(QString const& id)
{
    m_localCache.remove(id);
    // A deleted download that is still offered keeps its downloadable thumbnail.
    if (!m_downloadable->info(id).isValid())
        m_downloadedCache.remove(id);
}

void ThumbnailManager::onInfoListChanged()
{
    // In another state the list may not be complete, and thumbnails still on offer would count as
    // unused.
    if (m_downloadable->status() != DownloadableBackgroundsExplorer::Status::Loaded)
        return;
    // What neither list names is deleted: with a, b and c cached, a on offer and b in the
    // catalogue, c goes. Ids are turned into cache keys before the comparison, since a hashed
    // entry would not match its raw id.
    QSet<QString> unused = m_downloadedCache.idSet();
    for (DownloadInfo const& info : m_downloadable->infoList())
        unused.remove(ThumbnailCache::cacheKey(info.id));
    for (BackgroundInfo const& info : m_explorer->infoList())
        unused.remove(ThumbnailCache::cacheKey(info.id));
    for (QString const& key : unused)
        m_downloadedCache.remove(key);
}

} // namespace core::video::virtual_background

#include "moc_thumbnail_manager.cpp"
