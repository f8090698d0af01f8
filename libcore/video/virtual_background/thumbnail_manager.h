#pragma once

#include <QDir>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <map>
#include <memory>
#include <mutex>

// The pictures the background panel shows for local and downloadable backgrounds: made on one worker thread,
// handed out at once as thumbnails that fill in later, with the costly ones (video frames, downloaded
// thumbnails) kept in two cache folders that survive restarts.
namespace core::video::virtual_background {

class BackgroundExplorer;
class DownloadableBackgroundsExplorer;

// One thumbnail being made. pixmapChanged() comes once, on the worker thread, when the picture is in (it may be a
// null picture); pixmap() is null until then. The job may end before the caller has connected to the signal:
// a caller that connects after loadAsync returned asks isLoaded() once connected.
class IThumbnail : public QObject
{
    Q_OBJECT

public:
    virtual QPixmap pixmap() const = 0;
    virtual bool isLoaded() const = 0;

signals:
    void pixmapChanged();
};

// A folder of thumbnail files by background id, named "<name>__<id>.<suffix>".
//
// Threads: any; the mutex guards the index only and is never held while a file is written, read or deleted.
class ThumbnailCache
{
public:
    // Indexes the files of the folder (which need not exist).
    explicit ThumbnailCache(QString const& folder);

    // Writes the bytes whole (through a save file) as one file directly in the folder. Id, name and suffix are
    // reduced to plain file-name parts first, as they may come from the web service; false when nothing was
    // stored.
    bool save(QByteArray const& bytes, QString const& id, QString const& name, QString const& suffix);
    // The picture of the id; null when there is none or it cannot be read.
    QImage load(QString const& id) const;
    // Deletes the id's file; false (the entry stays) when it has none or the file cannot be deleted.
    bool remove(QString const& id);
    // The ids of the index, in the form they are stored under (see cacheKey).
    QSet<QString> idSet() const;
    QString folder() const;

    // The form an id takes in a file name and in idSet(): the id itself when it is a plain file-name part, else
    // the MD5 of its UTF-8 bytes.
    static QString cacheKey(QString const& id);

private:
    // A standard mutex rather than a QMutex, so that ThreadSanitizer sees what it orders.
    mutable std::mutex m_mutex;
    QDir m_folder;
    std::map<QString, QString> m_files;
};

// Makes thumbnails of catalogue and downloadable backgrounds and of paths, one job after the other on its own
// single pool thread, and deletes cached files nobody can ask for any more.
//
// Threads: loadAsync and loadAsyncFromPath may be called from any thread; load, loadFromPath, tryDownload and
// the failed paths are used on the pool thread only (the jobs); the eviction slots run on the manager's thread.
// m_jobEnd is held for no work, only taken at the end of each job and in the destructor.
// The caches guard themselves; the catalogue and the downloadable list guard themselves. The destructor drops
// the jobs not yet started and waits for the running one, which ends at the latest when its download times out.
class ThumbnailManager : public QObject
{
    Q_OBJECT

public:
    // Neither is owned; both must outlive the manager.
    ThumbnailManager(BackgroundExplorer* explorer, DownloadableBackgroundsExplorer* downloadable,
                     QObject* parent = nullptr);
    ~ThumbnailManager() override;

    // The thumbnail of a catalogue or downloadable id, fitted to the size (an invalid size: unscaled).
    std::shared_ptr<IThumbnail> loadAsync(QString const& id, QSize size);
    std::shared_ptr<IThumbnail> loadAsyncFromPath(QString const& path, QSize size);

    QImage load(QString const& id, QSize size);
    QImage loadFromPath(QString const& path, QSize size);
    QImage tryDownload(QString const& id);

    ThumbnailCache& downloadedCache() { return m_downloadedCache; }
    ThumbnailCache& localCache() { return m_localCache; }

    // The most bytes a thumbnail download may bring.
    static constexpr std::size_t kMaxThumbnailBytes = std::size_t(16) << 20;

public slots:
    void onRemoved(QString const& id);
    void onInfoListChanged();

private:
    QImage videoFrame(QString const& path) const;

    BackgroundExplorer* m_explorer;
    DownloadableBackgroundsExplorer* m_downloadable;
    ThumbnailCache m_downloadedCache;
    ThumbnailCache m_localCache;
    QSet<QString> m_failedPaths;
    // Taken by each job as its last step and by the destructor after the pool's wait: no data, only the order.
    std::mutex m_jobEnd;
    QThreadPool m_pool;
};

// The image scaled to cover the size and cut to it, centred; unchanged for an invalid size or its own size; null
// for a size with a zero side.
QImage fitImageToSize(QImage const& image, QSize const& size);

} // namespace core::video::virtual_background
