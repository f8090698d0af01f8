/*
 * Keeps an ordered list of media paths in memory and mirrors it in the program's settings. The
 * adding and removing methods follow one order: change the list, write it through store, then emit
 * the signal, so a slot finds both the list and the storage up to date. loadSettings goes the
 * other way and fills the list without writing. The album's name is part of the storage key, which
 * ties saving and loading to the current name.
 */
#include "libcore/video/gallery/album.h"

#include "libcore/misc/file_kinds.h"

#include <QFileInfo>
#include <QSettings>

#include <stdexcept>

namespace core::video::gallery {

namespace {

// The album's name follows directly, with no separator of its own.
QString const kFileListKey = QStringLiteral("vz/media_explorer/files/");
QString const kFileTypeKey = QStringLiteral("type");
QString const kFilePathKey = QStringLiteral("path");

} // namespace

File::File(QString const& album, QString const& path, Type type)
    : m_album(album), m_path(path), m_name(QFileInfo(path).fileName()), m_type(type)
{}

void File::setName(QString const& name)
{
    if (m_name != name)
        m_name = name;
}

Album::Album(QString const& name, Type type) : m_name(name), m_type(type) {}

Album::~Album() = default;

bool Album::renameAlbum(QString const& name)
{
    if (m_name == name)
        return false;
    // Later writes go under the new name's key, while the list saved under the old name stays
    // where it is. The files' own album names are not changed here either.
    m_name = name;
    return true;
}

int Album::fileCount() const
{
    return m_files.size();
}

QSharedPointer<File> Album::file(int index) const
{
    if (!isFileExist(index))
        throw std::out_of_range("File index is out of range.");
    return m_files.at(index);
}

int Album::fileIndex(QSharedPointer<File> const& file) const
{
    // Compares pointers, not paths: another File object for the same path is not found.
    int const index = m_files.indexOf(file);
    return index < 0 ? m_files.size() : index;
}

bool Album::isFileExist(QString const& path) const
{
    for (auto const& file : m_files) {
        if (file->path() == path)
            return true;
    }
    return false;
}

bool Album::isFileExist(QSharedPointer<File> const& file) const
{
    return m_files.contains(file);
}

bool Album::isFileExist(int index) const
{
    return index >= 0 && index < m_files.size();
}

void Album::addMediaFile(QString const& path)
{
    // Paths are compared as plain text, so the same file spelt in another way counts as a new one.
    // The list is searched first, which spares the disk access for a known path.
    if (isFileExist(path) || !QFileInfo(path).isFile())
        return;
    File::Type type;
    if (core::misc::isImage(path))
        type = File::Image;
    else if (core::misc::isMovie(path))
        type = File::Movie;
    else
        return;
    auto const file = QSharedPointer<File>::create(m_name, path, type);
    m_files.append(file);
    store();
    emit fileAdded(file);
}

void Album::addMediaFiles(QStringList const& paths)
{
    QStringList const movies = core::misc::videoExtensions();
    QStringList const images = core::misc::imageExtensions();
    // Collected first so that the whole batch costs one write and one signal. If no path
    // qualifies, neither happens.
    QVector<QSharedPointer<File>> added;
    for (QString const& path : paths) {
        QString const suffix = core::misc::fileExtension(path);
        File::Type type;
        if (movies.contains(suffix, Qt::CaseSensitive))
            type = File::Movie;
        else if (images.contains(suffix, Qt::CaseSensitive))
            type = File::Image;
        else
            continue;
        added.append(QSharedPointer<File>::create(m_name, path, type));
    }
    if (added.isEmpty())
        return;
    for (auto const& file : added)
        m_files.append(file);
    store();
    emit filesAdded(added);
}

void Album::addFile(QSharedPointer<File> const& file)
{
    // Every lookup reads the files' paths.
    if (!file)
        return;
    m_files.append(file);
    store();
    emit fileAdded(file);
}

bool Album::renameMediaFile(QString const& path, QString const& newName)
{
    for (auto const& file : m_files) {
        if (file->path() == path) {
            // Nothing is written afterwards, because the shown name is not part of the stored
            // list.
            file->setName(newName);
            emit fileRenamed(file);
            return true;
        }
    }
    return false;
}

void Album::removeFile(int index)
{
    if (!isFileExist(index))
        return;
    // Taking the pointer out keeps the entry alive for the signal, even if the album held the last
    // reference to it.
    auto const file = m_files.takeAt(index);
    store();
    emit fileRemoved(file);
}

void Album::removeFile(QSharedPointer<File> const& file)
{
    // The index is -1 for a file that is not listed, and also for a null pointer, since the list
    // never holds one.
    int const index = m_files.indexOf(file);
    if (index >= 0)
        removeFile(index);
}

void Album::loadSettings()
{
    QSettings settings;
    // The count is 0 when nothing was stored under this name, and the list stays as it was.
    int const count = settings.beginReadArray(kFileListKey + m_name);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        // An entry without a stored type reads as 0, which is Movie.
        auto const type = static_cast<File::Type>(settings.value(kFileTypeKey, 0).toInt());
        QString const path = settings.value(kFilePathKey).toString();
        // Straight into the list: what is read back needs no writing.
        auto const file = QSharedPointer<File>::create(m_name, path, type);
        // Entries are added to those already present, so a second load would list each stored file
        // twice.
        m_files.append(file);
        emit fileAdded(file);
    }
    settings.endArray();
}

void Album::saveSettings() const
{
    QSettings settings;
    // The size written here decides how many entries are read back. After a list shrinks from five
    // files to three, the old fourth and fifth entries may remain in storage, but loadSettings
    // stops at three.
    settings.beginWriteArray(kFileListKey + m_name, m_files.size());
    for (int i = 0; i < m_files.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(kFileTypeKey, static_cast<int>(m_files.at(i)->type()));
        settings.setValue(kFilePathKey, m_files.at(i)->path());
    }
    settings.endArray();
    // On disk now, not when the process happens to end.
    settings.sync();
}

void Album::store() const
{
    // Guards only the automatic writes; a direct call of saveSettings writes even for a detached
    // album.
    if (!m_detached)
        saveSettings();
}

} // namespace core::video::gallery

#include "moc_album.cpp"
