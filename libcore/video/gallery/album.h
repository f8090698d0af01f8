#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace core::video::gallery {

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

private:
    QString m_album;
    QString m_path;
    QString m_name;
    Type m_type;
};

// An ordered list of files under a name. The album only keeps paths: it never copies, moves or deletes a file.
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

    int fileCount() const;
    // Throws std::out_of_range outside 0..fileCount()-1.
    QSharedPointer<File> file(int index) const;
    bool isFileExist(QString const& path) const;

    // Adds an existing picture or movie once; a path already listed, a path that names no regular file and a file
    // of any other kind are ignored.
    void addMediaFile(QString const& path);

signals:
    void fileAdded(QSharedPointer<core::video::gallery::File> file);

private:
    QList<QSharedPointer<File>> m_files;
    QString m_name;
    Type m_type;
};

} // namespace core::video::gallery

Q_DECLARE_METATYPE(QSharedPointer<core::video::gallery::File>)
