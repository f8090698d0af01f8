#include "libcore/video/gallery/album.h"

#include "libcore/misc/file_kinds.h"

#include <QFileInfo>

#include <stdexcept>

namespace core::video::gallery {

File::File(QString const& album, QString const& path, Type type)
    : m_album(album), m_path(path), m_name(QFileInfo(path).fileName()), m_type(type)
{}

Album::Album(QString const& name, Type type) : m_name(name), m_type(type) {}

Album::~Album() = default;

int Album::fileCount() const
{
    return m_files.size();
}

QSharedPointer<File> Album::file(int index) const
{
    if (index < 0 || index >= m_files.size())
        throw std::out_of_range("File index is out of range.");
    return m_files.at(index);
}

bool Album::isFileExist(QString const& path) const
{
    for (auto const& file : m_files) {
        if (file->path() == path)
            return true;
    }
    return false;
}

void Album::addMediaFile(QString const& path)
{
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
    emit fileAdded(file);
}

} // namespace core::video::gallery
