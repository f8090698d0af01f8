/*
 * Holds the gallery's albums in one ordered list, m_albums, and mirrors later changes of it into
 * QSettings. The constructor fills places 0 and 1 with the built-in albums and then loadSettings
 * appends the stored ones, so snapshots and recordings can be reached by index alone. Lookups by
 * name and the test for taken names go through albumIndex. Adding, renaming and removing change
 * the list first and then call saveSettings, which wipes the stored gallery and rewrites it from
 * memory.
 */
#include "libcore/video/gallery/explorer.h"

#include <QSettings>

#include <stdexcept>

namespace core::video::gallery {

namespace {

// Engine names, not shown as they are: the gallery panels give these albums translated titles of their own.
QString const kMySnapshots = QStringLiteral("My snapshots");
QString const kMyRecordings = QStringLiteral("My recordings");

QString const kAlbumsKey = QStringLiteral("vz/media_explorer/albums/");
QString const kFilesKey = QStringLiteral("vz/media_explorer/files/");
QString const kAlbumNameKey = QStringLiteral("name");
QString const kAlbumTypeKey = QStringLiteral("type");

int const kSnapshotsIndex = 0;
int const kRecordingsIndex = 1;

} // namespace

// The built-in albums' stored entries come up again in loadSettings and are refused there as
// repeated names. albumAdded reaches no receiver from here, since nothing can be connected yet.
Explorer::Explorer()
{
    appendAlbum(kMySnapshots, Album::BuiltIn);
    appendAlbum(kMyRecordings, Album::BuiltIn);
    loadSettings();
}

Explorer::~Explorer()
{
    saveSettings();
}

void Explorer::appendAlbum(QString const& name, Album::Type type)
{
    if (!isAlbumNameValid(name))
        throw "Album name is invalid.";
    if (isAlbumExist(name))
        throw "Album already exists.";
    auto const album = QSharedPointer<Album>(new Album(name, type));
    // The file list is read before the album is listed and announced, so that receivers of
    // albumAdded see it filled and a later saveSettings does not replace the stored list with an
    // empty one.
    album->loadSettings();
    m_albums.append(album);
    emit albumAdded(album);
}

void Explorer::addAlbum(QString const& name, Album::Type type)
{
    appendAlbum(name, type);
    saveSettings();
}

void Explorer::addAlbum(QString const& name)
{
    addAlbum(name, Album::User);
}

bool Explorer::canAddAlbum(QString const& name) const
{
    return isAlbumNameValid(name) && !isAlbumExist(name);
}

bool Explorer::isAlbumNameValid(QString const& name) const
{
    return !name.isEmpty();
}

bool Explorer::isAlbumExist(QString const& name) const
{
    // With three albums a missing name gives index 3, and 3 < 3 is false.
    return albumIndex(name) < m_albums.size();
}

bool Explorer::isAlbumExist(int index) const
{
    return index >= 0 && index < m_albums.size();
}

int Explorer::albumIndex(QString const& name) const
{
    for (int i = 0; i < m_albums.size(); ++i) {
        if (m_albums.at(i)->name() == name)
            return i;
    }
    return m_albums.size();
}

int Explorer::albumCount() const
{
    return m_albums.size();
}

QSharedPointer<Album> Explorer::album(int index) const
{
    if (!isAlbumExist(index))
        throw std::out_of_range("Album index is out of range.");
    return m_albums.at(index);
}

QSharedPointer<Album> Explorer::album(QString const& name) const
{
    int const index = albumIndex(name);
    if (index >= m_albums.size())
        throw std::out_of_range("There is no album of this name.");
    return m_albums.at(index);
}

void Explorer::renameAlbum(QString const& oldName, QString const& newName)
{
    int const index = albumIndex(oldName);
    if (index >= m_albums.size() || oldName == newName || !canAddAlbum(newName))
        return;
    auto const& album = m_albums.at(index);
    // The album may refuse the name itself; the explorer has changed and written nothing by then.
    if (!album->renameAlbum(newName))
        return;
    // The gallery panels find a file's album by the name the file carries.
    for (auto const& file : album->m_files) {
        if (file->m_album == oldName)
            file->m_album = newName;
    }
    // Clears the list stored under the former name and writes it under the new one.
    saveSettings();
    emit albumRenamed(oldName, newName);
}

void Explorer::removeAlbum(QSharedPointer<Album> const& album)
{
    int const index = m_albums.indexOf(album);
    // The index test comes first because a null pointer, which is never in the list, must not
    // reach isRemovable().
    if (index < 0 || index == kSnapshotsIndex || index == kRecordingsIndex || !album->isRemovable())
        return;
    m_albums.removeAt(index);
    // A panel that still holds the album must not write its list back under a name that may be reused.
    album->m_detached = true;
    // Rewriting from the shortened list also drops the removed album's file list from the store.
    saveSettings();
    emit albumRemoved(album);
}

void Explorer::addSnapshot(QString const& path)
{
    mySnapshotsAlbum()->addMediaFile(path);
}

void Explorer::addRecording(QString const& path)
{
    myRecordingsAlbum()->addMediaFile(path);
}

QSharedPointer<Album> Explorer::mySnapshotsAlbum() const
{
    return album(kSnapshotsIndex);
}

QSharedPointer<Album> Explorer::myRecordingsAlbum() const
{
    return album(kRecordingsIndex);
}

void Explorer::renameMediaFile(QString const& path, QString const& newName)
{
    for (auto const& album : m_albums) {
        if (album->isFileExist(path)) {
            album->renameMediaFile(path, newName);
            return;
        }
    }
}

void Explorer::loadSettings()
{
    QSettings settings;
    int const count = settings.beginReadArray(kAlbumsKey);
    QList<QPair<QString, Album::Type>> stored;
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        // A missing type reads as User; a missing name reads as empty and is refused below.
        stored.append({settings.value(kAlbumNameKey).toString(),
                       static_cast<Album::Type>(settings.value(kAlbumTypeKey, static_cast<int>(Album::User)).toInt())});
    }
    settings.endArray();
    for (auto const& [name, type] : stored) {
        // The built-in albums are stored too, and an entry with an empty or repeated name is skipped.
        try {
            // Not addAlbum, whose saveSettings would rewrite the store from a list still being
            // filled. The handler catches everything because appendAlbum throws a string literal,
            // not a std::exception.
            appendAlbum(name, type);
        } catch (...) {
        }
    }
}

void Explorer::saveSettings() const
{
    {
        QSettings settings;
        // Going from four albums to three would otherwise leave the fourth entry's keys behind,
        // and file lists under former names would stay too.
        settings.remove(kAlbumsKey);
        settings.remove(kFilesKey);
        settings.beginWriteArray(kAlbumsKey, m_albums.size());
        for (int i = 0; i < m_albums.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue(kAlbumNameKey, m_albums.at(i)->name());
            settings.setValue(kAlbumTypeKey, static_cast<int>(m_albums.at(i)->type()));
        }
        settings.endArray();
        settings.sync();
    }
    // The albums write their lists last, since the clearing above would erase them.
    for (auto const& album : m_albums)
        album->saveSettings();
}

} // namespace core::video::gallery

#include "moc_explorer.cpp"
