#pragma once

#include <QFuture>
#include <QMetaType>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace core {
class Core;
}

namespace core::video::gallery {
class Explorer;
}

namespace core::facade {

// One entry of a gallery album as the interface sees it: a path, the name shown for it and the album that lists it.
// `identity` tells entries apart for as long as the album keeps them (the same path may be listed twice, or in two
// albums); a default record (identity 0) is the "no file" answer.
struct GalleryFile
{
    enum class Kind
    {
        Movie = 0,
        Image = 1,
    };

    QString path;
    QString name;
    QString album;
    Kind kind = Kind::Image;
    quintptr identity = 0;

    bool isValid() const { return identity != 0; }
};

// The interface's way to the media gallery's albums: the built-in snapshots and recordings albums and the user's
// own, each an ordered list of files on disk. Albums are named by their exact name (case matters); a name no album
// has reads as an empty album and every command on it is refused silently. Nothing here touches a file on disk.
//
// Interface thread only. The engine's album signals are handed on directly, in the engine's order.
class Gallery : public QObject
{
    Q_OBJECT

public:
    explicit Gallery(core::Core& root, QObject* parent = nullptr);
    // Over an explorer of the caller's, which outlives this object (tests, and panels without an engine root).
    explicit Gallery(core::video::gallery::Explorer& explorer, QObject* parent = nullptr);
    ~Gallery() override;

    // In the explorer's order: the snapshots album, the recordings album, then the user's albums.
    QStringList albumNames() const;
    int albumCount() const;
    QString snapshotsAlbum() const;
    QString recordingsAlbum() const;
    bool isAlbumExist(QString const& name) const;
    // Not empty.
    bool isAlbumNameValid(QString const& name) const;
    // Valid and not taken.
    bool canAddAlbum(QString const& name) const;
    // One of the two built-in albums.
    bool isSystemAlbum(QString const& name) const;

    // 0 for an unknown album.
    int fileCount(QString const& album) const;
    // The default record outside 0..fileCount()-1 or for an unknown album.
    GalleryFile file(QString const& album, int index) const;
    QVector<GalleryFile> files(QString const& album) const;
    // Every album's files, one album after the other in album order.
    int totalFileCount() const;
    GalleryFile fileOfAll(int index) const;

    // False when the name is empty or taken (nothing happens then).
    bool addAlbum(QString const& name);
    // An unknown album, the same name, an empty or a taken one: nothing happens.
    void renameAlbum(QString const& oldName, QString const& newName);
    // The built-in albums and unknown names are left.
    void removeAlbum(QString const& name);
    // The shown name of the first entry with this path, in the first album that lists it.
    void renameMediaFile(QString const& path, QString const& newName);
    // The paths that are pictures or movies by their extension, in order; others are skipped.
    void addMediaFiles(QString const& album, QStringList const& paths);
    // This very entry, found by its album and identity; nothing when it is no longer listed.
    void removeFile(GalleryFile const& file);

signals:
    void albumAdded(QString const& name);
    void albumRemoved(QString const& name);
    void albumRenamed(QString const& oldName, QString const& newName);
    // One album's new entries, never empty.
    void filesAdded(QVector<core::facade::GalleryFile> const& files);
    void fileRemoved(core::facade::GalleryFile const& file);
    void fileRenamed(core::facade::GalleryFile const& file);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Small pictures of gallery files (pictures and movies, by path) made on a worker thread of their own and kept in a
// cache on disk under `cacheKey`, and the length of each movie measured on the way. Queued requests answer, from
// the worker thread, with thumbnailLoad or thumbnailLoadingFailure carrying the caller's id; connect them queued.
//
// A queued request answers before its thumbnail is written into the cache, which the worker does while no request
// waits. Made and used on the interface thread; its destruction waits for the request under way and writes the
// thumbnails still waiting for the cache.
class GalleryThumbnails : public QObject
{
    Q_OBJECT

public:
    explicit GalleryThumbnails(QString const& cacheKey, QObject* parent = nullptr);
    ~GalleryThumbnails() override;

    // Thumbnails are scaled into this size, keeping their aspect ratio; until it is set they come out empty.
    void setThumbnailSize(QSize const& size);
    void loadThumbnailAsync(QString const& path, int id);
    // Drops the requests that have not started; one under way still answers.
    void clearQueue();
    // Beside the queue; a cancelled future when it could not be started.
    QFuture<QPixmap> loadThumbnailOutOfQueue(QString const& path);
    // Whole seconds of a movie whose thumbnail was made; 0 when unknown.
    qint64 duration(QString const& path) const;
    // Forgets the path and deletes its cached thumbnail.
    void removeFile(QString const& path);

signals:
    void thumbnailLoad(QPixmap thumbnail, int id);
    void thumbnailLoadingFailure(int id);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::GalleryFile)
Q_DECLARE_METATYPE(QVector<core::facade::GalleryFile>)
