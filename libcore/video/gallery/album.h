#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

namespace core::video::gallery {

class Explorer;

// One entry of an album: a path on disk, never the file itself.
class File
{
public:
    enum Type : int
    {
        Movie = 0,
        Image = 1,
    };

    // The display name starts as the file-name part of the path.
    File(QString const& album, QString const& path, Type type);

    QString const& album() const { return m_album; }
    QString const& path() const { return m_path; }
    QString const& name() const { return m_name; }
    Type type() const { return m_type; }

    // Only the shown name: the file on disk keeps its own, and the shown name is not stored.
    void setName(QString const& name);

private:
    friend class Explorer;

    QString m_album;
    QString m_path;
    QString m_name;
    Type m_type;
};

// An ordered list of files under a name. The album only keeps paths: it never copies, moves or deletes a file.
//
// Storage: the default QSettings array "vz/media_explorer/files/<name>" ("type", "path" per entry). Every change of
// the list (an added or removed file) is written at once, so a program that ends without tidying up keeps its
// snapshots and recordings; an album taken out of its explorer stops writing. The shown names of files are not
// stored. Rename an album through Explorer::renameAlbum, which also moves its list in storage.
//
// Not thread-safe and without locks: every call comes on the UI thread; signals are emitted directly.
class Album : public QObject
{
    Q_OBJECT

public:
    enum Type : int
    {
        BuiltIn = 0,
        User = 1,
    };

    Album(QString const& name, Type type);
    ~Album() override;

    QString const& name() const { return m_name; }
    Type type() const { return m_type; }
    bool isRemovable() const { return m_type != BuiltIn; }

    // Takes the name when it differs and returns true. Names only: the explorer checks them and stores the move.
    bool renameAlbum(QString const& name);

    int fileCount() const;
    // Throws std::out_of_range outside 0..fileCount()-1.
    QSharedPointer<File> file(int index) const;
    // Position of this very file, or fileCount() when it is not here.
    int fileIndex(QSharedPointer<File> const& file) const;
    bool isFileExist(QString const& path) const;
    bool isFileExist(QSharedPointer<File> const& file) const;
    bool isFileExist(int index) const;

    // Snapshots and recordings: adds an existing picture or movie once, typed by its lower-cased suffix; a path
    // already listed, a path that names no regular file and a file of any other kind are ignored silently.
    void addMediaFile(QString const& path);
    // Files the user picks: typed by the suffix as written (case-sensitive: "PHOTO.JPG" is skipped), with no test
    // of existence or duplicates; paths of neither kind are skipped. Emits one filesAdded, no fileAdded.
    void addMediaFiles(QStringList const& paths);
    // Appends without any test but one: a null pointer is ignored.
    void addFile(QSharedPointer<File> const& file);
    // Sets the shown name of the first file with this path; false when there is none. Emits fileRenamed also
    // when the name was already this one.
    bool renameMediaFile(QString const& path, QString const& newName);
    // Out of range, or a file that is not here: nothing changes.
    void removeFile(int index);
    void removeFile(QSharedPointer<File> const& file);

    // Appends the stored list as it is: no test of existence, types or duplicates.
    void loadSettings();
    void saveSettings() const;

signals:
    void fileAdded(QSharedPointer<core::video::gallery::File> file);
    void fileRemoved(QSharedPointer<core::video::gallery::File> file);
    void filesAdded(QVector<QSharedPointer<core::video::gallery::File>> newFiles);
    void fileRenamed(QSharedPointer<core::video::gallery::File> file);

private:
    friend class Explorer;

    // Writes the list unless the album has left its explorer.
    void store() const;

    QList<QSharedPointer<File>> m_files;
    QString m_name;
    Type m_type;
    bool m_detached = false;
};

} // namespace core::video::gallery

Q_DECLARE_METATYPE(QSharedPointer<core::video::gallery::File>)
Q_DECLARE_METATYPE(QVector<QSharedPointer<core::video::gallery::File>>)
