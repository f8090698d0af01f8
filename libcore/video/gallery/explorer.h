#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "libcore/video/gallery/album.h"

namespace core::video::gallery {

// The albums of the media gallery. The first two are built in and found by their place, not their name: the
// snapshots album "My snapshots", then the recordings album "My recordings"; user albums follow in order of
// creation. Album names are non-empty and unique, compared exactly.
//
// Storage: the default QSettings, array "vz/media_explorer/albums/" ("name", "type" per album, the built-in ones
// included) and each album's file list (see Album). Every change is written as it is made: an added, renamed or
// removed album rewrites the whole gallery, a file added to or removed from an album rewrites that album's list.
// A program that ends without destroying the explorer loses nothing but the shown names of renamed files, which
// are never stored. Reading the store changes nothing in it.
//
// Refusals: addAlbum throws a const char* ("Album name is invalid." for an empty name, "Album already exists.");
// renameAlbum to an empty name or to another album's name is refused silently (no change, no signal), since the
// name is the album's key in storage; removeAlbum refuses the two built-in albums and any other album that is not
// removable, silently, since snapshots and recordings go to places 0 and 1.
//
// Not thread-safe and without locks: every call comes on the UI thread; signals are emitted directly.
class Explorer : public QObject
{
    Q_OBJECT

public:
    // Builds the two built-in albums and loads the stored ones.
    Explorer();
    // Writes the gallery once more.
    ~Explorer() override;

    void addAlbum(QString const& name, Album::Type type);
    void addAlbum(QString const& name);
    bool canAddAlbum(QString const& name) const;
    bool isAlbumNameValid(QString const& name) const;
    bool isAlbumExist(QString const& name) const;
    bool isAlbumExist(int index) const;
    // albumCount() when no album has the name.
    int albumIndex(QString const& name) const;
    int albumCount() const;
    // Both throw std::out_of_range when the album is not there.
    QSharedPointer<Album> album(int index) const;
    QSharedPointer<Album> album(QString const& name) const;

    // A missing album, its own name again, an empty name or a name taken: nothing happens. The album's files
    // carry the new name as their album too.
    void renameAlbum(QString const& oldName, QString const& newName);
    // Identity; an album not listed or not removable is left. Its files stay on disk.
    void removeAlbum(QSharedPointer<Album> const& album);

    // Enters a written snapshot file into the snapshots album.
    void addSnapshot(QString const& path);
    // Enters the first file of a finished recording into the recordings album.
    void addRecording(QString const& path);
    QSharedPointer<Album> mySnapshotsAlbum() const;
    QSharedPointer<Album> myRecordingsAlbum() const;

    // In the first album that lists the path only.
    void renameMediaFile(QString const& path, QString const& newName);

    void loadSettings();
    void saveSettings() const;

signals:
    void albumAdded(QSharedPointer<core::video::gallery::Album> album);
    void albumRemoved(QSharedPointer<core::video::gallery::Album> album);
    void albumRenamed(QString oldName, QString newName);

private:
    // Appends without writing: the albums being read are already stored.
    void appendAlbum(QString const& name, Album::Type type);

    QList<QSharedPointer<Album>> m_albums;
};

} // namespace core::video::gallery

Q_DECLARE_METATYPE(QSharedPointer<core::video::gallery::Album>)
