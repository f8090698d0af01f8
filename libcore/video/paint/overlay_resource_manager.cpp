#include "libcore/video/paint/overlay_resource_manager.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/files.h"
#include "libcore/misc/image_reader.h"
#include "libcore/misc/storage_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace core::video::paint {

namespace {

QString const kSuffix = QStringLiteral(".png");
QByteArray const kFormat = QByteArrayLiteral("png");
// Another writer may take the free name between the choice and the creation; a few further names are tried.
constexpr int kNameAttempts = 8;

bool withinLimits(QSize const& size)
{
    return size.width() <= OverlayResourceManager::maxPictureSide &&
           size.height() <= OverlayResourceManager::maxPictureSide &&
           qint64(size.width()) * size.height() <= OverlayResourceManager::maxPicturePixels;
}

// The size the picture's header claims, when it claims one, checked before anything is decoded.
bool headerWithinLimits(QString const& path)
{
    QImageReader reader(path, kFormat);
    QSize const claimed = reader.size();
    if (!claimed.isValid() || withinLimits(claimed))
        return true;
    VZ_LOG(P7::Error, vz::log::Channel::Video)
        << "The picture " << path << " is not opened: its size of " << claimed.width() << "x" << claimed.height()
        << " passes the limit of " << OverlayResourceManager::maxPictureSide << " pixels a side or "
        << OverlayResourceManager::maxPicturePixels << " pixels";
    return false;
}

} // namespace

OverlayResourceManager::OverlayResourceManager()
    : m_folder(QDir::toNativeSeparators(core::misc::drawOverlayPath())), m_baseName(QStringLiteral("Draw"))
{
    if (!QFileInfo(m_folder).isDir())
        core::misc::createFolder(m_folder);
}

QString OverlayResourceManager::saveOverlayImage(QImage const& image) const
{
    if (image.isNull())
        return QString();
    // A drawing is transparent where nothing was drawn; its picture keeps that.
    QImage const picture = image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_ARGB32);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        QString const path = QDir::toNativeSeparators(core::misc::generateUniquePath(m_folder, m_baseName, kSuffix));
        QFile file(path);
        // NewOnly: a file that appeared under the chosen name since is never written over.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path))
                continue;
            return QString();
        }
        QImageWriter writer(&file, kFormat);
        bool const written = writer.write(picture) && file.flush();
        file.close();
        if (written && file.error() == QFileDevice::NoError)
            return path;
        file.remove();
        return QString();
    }
    return QString();
}

void OverlayResourceManager::loadOverlayImage(QImage& image, QString const& path) const
{
    QFileInfo const info(path);
    if (path.isEmpty() || !info.exists())
        return;
    // A device or a pipe under a picture's name would be read without end.
    if (!info.isFile() || !headerWithinLimits(path)) {
        image = QImage();
        return;
    }
    QImage picture = core::misc::ImageReader::loadFromPath(path, kFormat);
    if (!picture.isNull() && !withinLimits(picture.size()))
        picture = QImage();
    image = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void OverlayResourceManager::setFolder(QString const& folder)
{
    QFileInfo const info(folder);
    if (folder.isEmpty() || !info.isDir())
        return;
    QString const absolute = QDir::toNativeSeparators(QDir(folder).absolutePath());
    if (absolute != m_folder)
        m_folder = absolute;
}

QString OverlayResourceManager::folder() const
{
    return m_folder;
}

} // namespace core::video::paint
