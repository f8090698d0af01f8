#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>

class QString;
class QStringList;

namespace core::video::gallery {

class Album;

// The albums of the media gallery. The first two are built in and found by their place, not their name: the
// snapshots album, then the recordings album.
class Explorer : public QObject
{
    Q_OBJECT

public:
    Explorer();
    ~Explorer() override;

    int albumCount() const;
    // Throws std::out_of_range outside 0..albumCount()-1.
    QSharedPointer<Album> album(int index) const;
    QSharedPointer<Album> mySnapshotsAlbum() const;

    QSharedPointer<Album> myRecordingsAlbum() const;
    // Enters a written snapshot file into the snapshots album.
    void addSnapshot(QString const& path);
    // Enters finished recordings (a recorded file and its copies) into the recordings album.
    void addRecordings(QStringList const& paths);

private:
    QList<QSharedPointer<Album>> m_albums;
};

} // namespace core::video::gallery
