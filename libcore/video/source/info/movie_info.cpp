#include "libcore/video/source/info/movie_info.h"

#include <QFileInfo>

namespace core::video::source::info {

MovieInfo::MovieInfo() : MovieInfo(QString()) {}

MovieInfo::MovieInfo(QString const& file) : CroppableSourceInfo(Type::Movie, QFileInfo(file).baseName()), m_file(file)
{}

MovieInfo::~MovieInfo() = default;

void MovieInfo::setFile(QString const& file)
{
    if (file == m_file)
        return;
    m_file = file;
    setName(QFileInfo(file).baseName());
    emit filePathChanged();
}

bool MovieInfo::compare(Info const* other) const
{
    return CroppableSourceInfo::compare(other) && static_cast<MovieInfo const*>(other)->m_file == m_file;
}

} // namespace core::video::source::info

#include "moc_movie_info.cpp"
