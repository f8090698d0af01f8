#include "libcore/video/source/info/image_info.h"

#include <QFileInfo>

namespace core::video::source::info {

ImageInfo::ImageInfo() : ImageInfo(QString()) {}

ImageInfo::ImageInfo(QString const& file) : DurationInfo(Type::Image, QFileInfo(file).baseName()), m_file(file) {}

ImageInfo::~ImageInfo() = default;

void ImageInfo::setFile(QString const& file)
{
    if (file == m_file)
        return;
    m_file = file;
    setName(QFileInfo(file).baseName());
    emit filePathChanged();
}

bool ImageInfo::compare(Info const* other) const
{
    return DurationInfo::compare(other) && sameCroppedRect(*this, *other) &&
           static_cast<ImageInfo const*>(other)->m_file == m_file;
}

} // namespace core::video::source::info

#include "moc_image_info.cpp"
