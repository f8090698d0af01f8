#pragma once

#include <QDataStream>
#include <QFuture>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

namespace core::media::thumbnails {

// One thumbnail of the cache: the cache file is "<id>.png" in the gallery thumbnail cache folder. Streams as two
// signed 64-bit integers, id first.
struct CachedItem
{
    std::uint64_t id = 0;
    // Whole seconds; 0 for pictures and for movies not measured yet.
    std::int64_t duration = 0;
};

QDataStream& operator<<(QDataStream& stream, CachedItem const& item);
QDataStream& operator>>(QDataStream& stream, CachedItem& item);

using CacheMap = QMap<QString, CachedItem>;

// Small pictures of gallery files (images and movies, by path) made without blocking the UI, each kept as a PNG
// file so that it is made once per version of its source; for movies also the duration.
//
// Storage: the cache files "<id>.png" in core::misc::galleryThumbnailsCacheFolder() (created, with its parents,
// when missing), and the map from source path to cache entry as one value of the default QSettings under the key
// prefix followed by "cache_map", read at construction when the cache folder exists and written only at
// destruction. Cache ids of a run that did not end normally are handed out again and their files overwritten.
//
// Threads: the loader belongs to the UI thread. Queued requests run one at a time in order on the loader's own
// pool of one thread and answer with thumbnailLoad or thumbnailLoadingFailure, emitted on that thread. A queued
// request answers before its cache file is written: that thread writes the files while no request waits (one file
// between two requests when they keep coming), and the destructor writes those still waiting. loadThumbnail and
// loadThumbnailOutOfQueue write theirs before they return.
// loadThumbnail runs on the caller's thread, loadThumbnailOutOfQueue on the global pool, so makers can run side by
// side. The destructor drops the requests that have not started, then waits for the running one and for every
// out-of-queue maker before it stores the map: no maker outlives the loader.
// Lock: one mutex guards the cache map, the thumbnail size and the next id; it is held only around them, never
// while a file is read, decoded, scaled or written and never across a wait.
class Loader : public QObject
{
    Q_OBJECT

public:
    explicit Loader(QString const& keyPrefix);
    ~Loader() override;

    // Queues a request; returns at once. The answer carries the id.
    void loadThumbnailAsync(QString const& path, int id);
    // Drops the requests that have not started; they emit nothing. A running one still answers.
    void clearQueue();
    // On the caller's thread; an empty picture when none could be made.
    QPixmap loadThumbnail(QString const& path);
    // Beside the queue, without signals; a cancelled future when the task could not be started.
    QFuture<QPixmap> loadThumbnailOutOfQueue(QString const& path);
    // The box thumbnails made from now on are scaled into, keeping their aspect ratio. Until it is set thumbnails
    // come out empty.
    void setThumbnailSize(QSize const& size);
    // Whole seconds of a movie whose thumbnail was made; 0 when the path has no entry.
    qint64 getDuration(QString const& path);
    // Forgets the path's entry and deletes its cache file.
    void removeFile(QString const& path);

signals:
    void thumbnailLoad(QPixmap thumbnail, int id);
    void thumbnailLoadingFailure(int id);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::thumbnails

// Registered under the short name "CachedItem" (not the namespaced one), so that the stored map names its type
// "QMap<QString,CachedItem>".
template <> struct QMetaTypeId<core::media::thumbnails::CachedItem>
{
    enum
    {
        Defined = 1
    };
    static int qt_metatype_id()
    {
        static QBasicAtomicInt id = Q_BASIC_ATOMIC_INITIALIZER(0);
        if (int const known = id.loadAcquire())
            return known;
        int const registered = qRegisterMetaType<core::media::thumbnails::CachedItem>(
            "CachedItem", reinterpret_cast<core::media::thumbnails::CachedItem*>(quintptr(-1)));
        id.storeRelease(registered);
        return registered;
    }
};
