/*
 * Turns the engine's shared album and file objects into plain names and records, and finds the
 * engine's objects again from the names and identities that come back. Queries and commands go to
 * the explorer or to an album found by albumNamed(), and no copy of the lists is kept here.
 * Changes return as signals: Impl connects to each album as it appears, lets go of it when it is
 * removed, and passes its file signals on as records. GalleryThumbnails stands apart from this and
 * hands requests to a thumbnail loader and the loader's answers back.
 */
#include "core/facade/gallery.h"

#include "core/core/core.h"
#include "libcore/media/thumbnails/loader.h"
#include "libcore/video/gallery/album.h"
#include "libcore/video/gallery/explorer.h"

#include <QHash>

namespace core::facade {

namespace {

using EngineAlbum = core::video::gallery::Album;
using EngineFile = core::video::gallery::File;
using GalleryExplorer = core::video::gallery::Explorer;

// A null file gives the default record, whose identity 0 makes isValid() false, so callers need no
// check of their own.
GalleryFile galleryFileOf(QSharedPointer<EngineFile> const& file)
{
    GalleryFile record;
    if (!file)
        return record;
    record.path = file->path();
    record.name = file->name();
    record.album = file->album();
    record.kind = file->type() == EngineFile::Movie ? GalleryFile::Kind::Movie : GalleryFile::Kind::Image;
    // The address of the engine's file object serves as the identity. It is only compared, not
    // turned back into a pointer, and it does not keep the file alive, so it means something only
    // while the album keeps the entry.
    record.identity = reinterpret_cast<quintptr>(file.data());
    return record;
}

// Queued connections need these types registered, under the full names that the signals spell out.
// This runs for each Gallery made; registering a type again just returns the same id.
int registerGalleryFileTypes()
{
    qRegisterMetaType<GalleryFile>("core::facade::GalleryFile");
    return qRegisterMetaType<QVector<GalleryFile>>("QVector<core::facade::GalleryFile>");
}

} // namespace

class Gallery::Impl
{
public:
    Impl(Gallery* owner, GalleryExplorer& explorer) : owner(owner), explorer(explorer)
    {
        registerGalleryFileTypes();
        // Albums that exist already are not announced by albumAdded, so they are connected here;
        // later ones are connected by the handler below.
        for (int i = 0; i < explorer.albumCount(); ++i)
            connectAlbum(explorer.album(i));
        QObject::connect(&explorer, &GalleryExplorer::albumAdded, owner,
                         [this](QSharedPointer<EngineAlbum> const& album) {
                             // Connected before it is announced, so that files a slot adds to the
                             // new album while handling albumAdded are reported too.
                             connectAlbum(album);
                             emit this->owner->albumAdded(album->name());
                         });
        QObject::connect(&explorer, &GalleryExplorer::albumRemoved, owner,
                         [this](QSharedPointer<EngineAlbum> const& album) {
                             // Disconnected first, so that no file signal of this album follows
                             // its albumRemoved.
                             disconnectAlbum(album.data());
                             emit this->owner->albumRemoved(album->name());
                         });
        QObject::connect(&explorer, &GalleryExplorer::albumRenamed, owner, &Gallery::albumRenamed);
    }

    // An album may live longer than the gallery, and the lambdas connected to it use this Impl.
    // Impl is destroyed before the QObject base drops its connections, so they are cut here.
    ~Impl()
    {
        for (auto const& made : std::as_const(connections)) {
            for (auto const& connection : made)
                QObject::disconnect(connection);
        }
    }

    // The album's file signals, handed on as records. The connections are kept so that an album taken out of the
    // explorer, which a panel may still hold, reports nothing more.
    void connectAlbum(QSharedPointer<EngineAlbum> const& album)
    {
        // An album connected twice would report each change twice, so one that is already in the
        // hash is skipped.
        if (!album || connections.contains(album.data()))
            return;
        // The lambdas and the hash key use the raw pointer, not the shared one, so following an
        // album does not keep it alive.
        EngineAlbum* const raw = album.data();
        QVector<QMetaObject::Connection> made;
        made << QObject::connect(raw, &EngineAlbum::fileAdded, owner, [this](QSharedPointer<EngineFile> const& file) {
            // A single file is sent as a list of one, so listeners have one signal to handle for
            // both cases.
            emit owner->filesAdded({galleryFileOf(file)});
        });
        made << QObject::connect(raw, &EngineAlbum::filesAdded, owner,
                                 [this](QVector<QSharedPointer<EngineFile>> const& files) {
                                     QVector<GalleryFile> records;
                                     records.reserve(files.size());
                                     for (auto const& file : files)
                                         records.append(galleryFileOf(file));
                                     // An empty batch is dropped, which keeps the promise that
                                     // filesAdded never carries an empty list.
                                     if (!records.isEmpty())
                                         emit owner->filesAdded(records);
                                 });
        made << QObject::connect(raw, &EngineAlbum::fileRemoved, owner, [this](QSharedPointer<EngineFile> const& file) {
            emit owner->fileRemoved(galleryFileOf(file));
        });
        made << QObject::connect(raw, &EngineAlbum::fileRenamed, owner, [this](QSharedPointer<EngineFile> const& file) {
            emit owner->fileRenamed(galleryFileOf(file));
        });
        connections.insert(raw, made);
    }

    void disconnectAlbum(EngineAlbum const* album)
    {
        // take() removes the entry as it returns it, so the same album can be connected again
        // later. For an album that is not in the hash it returns an empty list and the loop does
        // nothing.
        for (auto const& connection : connections.take(album))
            QObject::disconnect(connection);
    }

    QSharedPointer<EngineAlbum> albumNamed(QString const& name) const
    {
        int const index = explorer.albumIndex(name);
        // An index at or past albumCount() means that no album has this name, and the answer is a
        // null pointer. The methods that look an album up here test for it.
        return index < explorer.albumCount() ? explorer.album(index) : QSharedPointer<EngineAlbum>();
    }

    Gallery* const owner;
    GalleryExplorer& explorer;
    QHash<EngineAlbum const*, QVector<QMetaObject::Connection>> connections;
};

// The explorer is dereferenced at once, so the engine root must already have one when this
// constructor is used.
Gallery::Gallery(core::Core& root, QObject* parent) : Gallery(*root.videoExplorer(), parent) {}

Gallery::Gallery(GalleryExplorer& explorer, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, explorer))
{}

Gallery::~Gallery() = default;

QStringList Gallery::albumNames() const
{
    QStringList names;
    for (int i = 0; i < d->explorer.albumCount(); ++i)
        names.append(d->explorer.album(i)->name());
    return names;
}

int Gallery::albumCount() const
{
    return d->explorer.albumCount();
}

QString Gallery::snapshotsAlbum() const
{
    return d->explorer.mySnapshotsAlbum()->name();
}

QString Gallery::recordingsAlbum() const
{
    return d->explorer.myRecordingsAlbum()->name();
}

bool Gallery::isAlbumExist(QString const& name) const
{
    return d->explorer.isAlbumExist(name);
}

bool Gallery::isAlbumNameValid(QString const& name) const
{
    return d->explorer.isAlbumNameValid(name);
}

bool Gallery::canAddAlbum(QString const& name) const
{
    return d->explorer.canAddAlbum(name);
}

bool Gallery::isSystemAlbum(QString const& name) const
{
    auto const album = d->albumNamed(name);
    // The null test comes first, so an unknown name gives false, just as a user's album does.
    return album && album->type() == EngineAlbum::BuiltIn;
}

int Gallery::fileCount(QString const& album) const
{
    auto const found = d->albumNamed(album);
    return found ? found->fileCount() : 0;
}

GalleryFile Gallery::file(QString const& album, int index) const
{
    auto const found = d->albumNamed(album);
    // With three files, indices 0 to 2 give a record, while -1 and 3 give the default one.
    if (!found || index < 0 || index >= found->fileCount())
        return {};
    return galleryFileOf(found->file(index));
}

QVector<GalleryFile> Gallery::files(QString const& album) const
{
    QVector<GalleryFile> records;
    auto const found = d->albumNamed(album);
    if (!found)
        return records;
    records.reserve(found->fileCount());
    for (int i = 0; i < found->fileCount(); ++i)
        records.append(galleryFileOf(found->file(i)));
    return records;
}

int Gallery::totalFileCount() const
{
    int total = 0;
    // The sum is also the range of fileOfAll(): its valid indices run from 0 to the total less
    // one.
    for (int i = 0; i < d->explorer.albumCount(); ++i)
        total += d->explorer.album(i)->fileCount();
    return total;
}

GalleryFile Gallery::fileOfAll(int index) const
{
    // A negative index would pass the comparison with fileCount() below and reach the first album,
    // so it is turned away here.
    if (index < 0)
        return {};
    // Walks the albums and takes each one's size off the index until the rest falls inside an
    // album. With albums of 2, 0 and 3 files, index 3 becomes 1, stays 1 past the empty album, and
    // picks the second file of the third. Index 5 still has 3 left there, runs off the end and
    // gives the default record.
    for (int i = 0; i < d->explorer.albumCount(); ++i) {
        auto const album = d->explorer.album(i);
        if (index < album->fileCount())
            return galleryFileOf(album->file(index));
        index -= album->fileCount();
    }
    return {};
}

bool Gallery::addAlbum(QString const& name)
{
    // The result rests on this check, made beforehand; what the explorer's addAlbum() does is not
    // looked at.
    if (!d->explorer.canAddAlbum(name))
        return false;
    d->explorer.addAlbum(name);
    return true;
}

void Gallery::renameAlbum(QString const& oldName, QString const& newName)
{
    d->explorer.renameAlbum(oldName, newName);
}

void Gallery::removeAlbum(QString const& name)
{
    // The explorer removes an album by object, not by name, so the name is looked up first and an
    // unknown one ends here.
    if (auto const album = d->albumNamed(name))
        d->explorer.removeAlbum(album);
}

void Gallery::renameMediaFile(QString const& path, QString const& newName)
{
    d->explorer.renameMediaFile(path, newName);
}

void Gallery::addMediaFiles(QString const& album, QStringList const& paths)
{
    if (auto const found = d->albumNamed(album))
        found->addMediaFiles(paths);
}

void Gallery::removeFile(GalleryFile const& file)
{
    // The record carries the album name it had when it was made, so after that album is renamed an
    // older record no longer leads to it.
    auto const album = d->albumNamed(file.album);
    if (!album || !file.isValid())
        return;
    for (int i = 0; i < album->fileCount(); ++i) {
        auto const entry = album->file(i);
        if (reinterpret_cast<quintptr>(entry.data()) == file.identity) {
            // entry is a copy of the shared pointer, so the file stays alive through the removal.
            // The method returns right after it, because the list has changed and the loop's index
            // no longer fits it.
            album->removeFile(entry);
            return;
        }
    }
}

class GalleryThumbnails::Impl
{
public:
    explicit Impl(QString const& cacheKey) : loader(cacheKey) {}

    core::media::thumbnails::Loader loader;
};

GalleryThumbnails::GalleryThumbnails(QString const& cacheKey, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(cacheKey))
{
    // Signal to signal: emitted on the loader's worker thread, so whoever listens connects queued.
    connect(&d->loader, &core::media::thumbnails::Loader::thumbnailLoad, this, &GalleryThumbnails::thumbnailLoad,
            Qt::DirectConnection);
    // Direct here as well, so that successes and failures are passed on in the order the loader
    // emits them, without waiting for this object's event loop.
    connect(&d->loader, &core::media::thumbnails::Loader::thumbnailLoadingFailure, this,
            &GalleryThumbnails::thumbnailLoadingFailure, Qt::DirectConnection);
}

// Impl is complete here, so d can destroy the loader. The QObject part goes after it, so the two
// connections last until the loader is gone.
GalleryThumbnails::~GalleryThumbnails() = default;

void GalleryThumbnails::setThumbnailSize(QSize const& size)
{
    d->loader.setThumbnailSize(size);
}

// The answer carries only the id, not the path, so the caller has to remember which path it asked
// for under each id.
void GalleryThumbnails::loadThumbnailAsync(QString const& path, int id)
{
    d->loader.loadThumbnailAsync(path, id);
}

void GalleryThumbnails::clearQueue()
{
    d->loader.clearQueue();
}

QFuture<QPixmap> GalleryThumbnails::loadThumbnailOutOfQueue(QString const& path)
{
    return d->loader.loadThumbnailOutOfQueue(path);
}

qint64 GalleryThumbnails::duration(QString const& path) const
{
    return d->loader.getDuration(path);
}

void GalleryThumbnails::removeFile(QString const& path)
{
    d->loader.removeFile(path);
}

} // namespace core::facade

#include "moc_gallery.cpp"
