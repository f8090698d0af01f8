#include "libcore/video/gallery/explorer.h"

#include "libcore/video/gallery/album.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace core::video::gallery {

namespace {

// Engine names, not shown as they are: the gallery panels give these albums translated titles of their own.
QString const kMySnapshots = QStringLiteral("My snapshots");
QString const kMyRecordings = QStringLiteral("My recordings");

} // namespace

Explorer::Explorer()
{
    m_albums.append(QSharedPointer<Album>(new Album(kMySnapshots, Album::BuiltIn)));
    m_albums.append(QSharedPointer<Album>(new Album(kMyRecordings, Album::BuiltIn)));
}

Explorer::~Explorer() = default;

int Explorer::albumCount() const
{
    return m_albums.size();
}

QSharedPointer<Album> Explorer::album(int index) const
{
    if (index < 0 || index >= m_albums.size())
        throw std::out_of_range("Album index is out of range.");
    return m_albums.at(index);
}

QSharedPointer<Album> Explorer::mySnapshotsAlbum() const
{
    return album(0);
}

QSharedPointer<Album> Explorer::myRecordingsAlbum() const
{
    return album(1);
}

void Explorer::addRecordings(QStringList const& paths)
{
    for (QString const& path : paths)
        myRecordingsAlbum()->addMediaFile(path);
}

void Explorer::addSnapshot(QString const& path)
{
    mySnapshotsAlbum()->addMediaFile(path);
}

} // namespace core::video::gallery
