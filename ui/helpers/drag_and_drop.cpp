#include "ui/helpers/drag_and_drop.h"

#include "libcore/misc/file_kinds.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"

#include <QApplication>
#include <QPoint>

namespace ui::helpers {

namespace {

using core::video::source::info::Info;

QSharedPointer<Info> infoFor(QString const& path)
{
    namespace info = core::video::source::info;
    if (core::misc::isImage(path))
        return QSharedPointer<Info>(new info::ImageInfo(path));
    if (core::misc::isMovie(path))
        return QSharedPointer<Info>(new info::MovieInfo(path));
    if (core::misc::isPresentation(path))
        return QSharedPointer<Info>(new info::PresentationInfo(path));
    if (core::misc::isPdf(path))
        return QSharedPointer<Info>(new info::PdfInfo(path));
    return nullptr;
}

bool isMediaFile(QString const& path)
{
    return core::misc::isImage(path) || core::misc::isMovie(path) || core::misc::isPresentation(path) ||
           core::misc::isPdf(path);
}

} // namespace

bool needStartDrag(QPoint const& pressPosition, QPoint const& currentPosition)
{
    if (pressPosition.isNull() || currentPosition.isNull())
        return false;
    return (currentPosition - pressPosition).manhattanLength() > QApplication::startDragDistance();
}

std::vector<QSharedPointer<Info>> sourceInfoByUrls(QList<QUrl> const& urls)
{
    std::vector<QSharedPointer<Info>> infos;
    for (QUrl const& url : urls) {
        if (!url.isLocalFile())
            continue;
        if (QSharedPointer<Info> info = infoFor(url.toLocalFile()))
            infos.push_back(std::move(info));
    }
    return infos;
}

bool hasMediaFiles(QList<QUrl> const& urls)
{
    for (QUrl const& url : urls)
        if (url.isLocalFile() && isMediaFile(url.toLocalFile()))
            return true;
    return false;
}

} // namespace ui::helpers
