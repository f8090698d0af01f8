#pragma once

#include "ui/common/app_settings/app_settings_object.h"
#include "ui/tools/gallery/media_info.h"

#include <QFuture>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace core::facade {
class Gallery;
}

namespace ui::tools::gallery {

// The model behind every gallery panel, over the engine's gallery albums.
//
// The current list is the files of the current album, or of every album in album order when none is current,
// narrowed by a file-name filter (a substring, regardless of case) and a kind filter while either is set. Only a
// window of 40 slots of it, from an offset that follows what the panel shows, gets thumbnails; thumbnails already
// loaded are kept by path when the window moves. Every index taken or emitted is an index of the current list.
//
// Files added after the manager was made carry a new-file mark until removeFileFromNotifies. Removing an album or
// a file from the list asks first, with a box that stops the asking; that choice is kept in the settings object
// ("comfirm_album_deletion", "comfirm_media_file_deletion"), which the gallery panel binds and loads.
//
// Thumbnails come from a loader of the manager's own; each answer is matched to the file it was asked for, so an
// answer that arrives after the list changed under it lands on that file or nowhere. With the application setting
// "vz/buglist/no_thumbnails" above 0 no thumbnail is asked for.
//
// Interface thread only. The gallery facade outlives the manager.
class MediaManager : public QObject, public ui::common::AppSettingsObject
{
    Q_OBJECT

public:
    explicit MediaManager(core::facade::Gallery* gallery);
    ~MediaManager() override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // The current list.
    int currentFileCount() const;
    QStringList currentFileList() const;
    // A copy of the slot that shows the index; the default record (Empty) outside the window or the list.
    MediaInfo mediaInfo(int index) const;
    // The window's size, 40.
    int loadedCount() const;
    int offset() const;
    bool hasLoading() const;
    // The animation clock's reading when the latest thumbnail arrived; 0 before.
    qint64 lastLoadTimeStamp() const;
    // The current album's name; empty while the list covers every album.
    QString currentAlbum() const;

    // Albums, by name; an unknown name reads as an empty user album.
    QVector<QString> albums() const;
    bool albumIsSystem(QString const& album) const;
    bool albumIsEmpty(QString const& album) const;
    AlbumContextType contextTypeOfAlbum(QString const& album) const;
    int albumCountNotifies(QString const& album) const;
    QString lastMediaFileOfAlbum(QString const& album) const;
    // The album's cover, the thumbnail of its last file made beside the window's queue; a cancelled future when
    // the album has no file.
    QFuture<QPixmap> thumbnailOfAlbum(QString const& album) const;
    // At least one path is a picture or a movie by its extension.
    bool listConsistMediaFiles(QStringList const& paths) const;
    bool isAlbumExist(QString const& album) const;
    bool isAlbumNameValid(QString const& album) const;

    // Makes the album current (an unknown or empty name: every album, at offset 0) unless it is current already.
    void setCurrentAlbum(QString const& album, int offset);
    void setRecordingsAsCurrentAlbum(int offset);
    void setSnapshotsAsCurrentAlbum(int offset);
    // Clamped to the list, so that the window stays filled when it can.
    void setOffset(int offset);
    void setNameFilter(QString const& filter);
    void setTypeFilter(AlbumContextType type);
    void renameAlbum(QString const& oldName, QString const& newName);
    // Only for an index inside the window: the slot shows the name at once and the album keeps it.
    void renameMediaFile(int index, QString const& newName);
    // Both ask first unless the user said not to ask again.
    void removeAlbum(QString const& album);
    void removeFile(int index);
    void removeFileFromNotifies(int index);
    // Into the current album; nothing without one.
    void addMediaFiles(QStringList const& paths);

signals:
    void offsetChanged();
    void thumbnailLoadFailed(int index);
    void thumbnailLoaded(int index);
    void filesAdded(QString albumName);
    void fileRemoved(QString albumName);
    void fileNotified(QString albumName);
    void albumAdded(QString name);
    void albumRemoved(QString name);
    void albumRenamed(QString const& oldName, QString const& newName);
    void currentAlbumChanged();
    void filterUpdated();
    // Never emitted by the manager itself: an album view's add button is connected to it and the gallery panel
    // answers with a file dialog.
    void requestAddFiles();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::gallery
