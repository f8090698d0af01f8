/*
 * Decides when a mouse press becomes a drag and which dropped URLs are media. Both URL functions
 * judge a file by the kind Sources::fileChoice() gives it, where None means not playable.
 */
#include "ui/helpers/drag_and_drop.h"

#include "libcore/settings/types/source_type.h"

#include <QApplication>
#include <QPoint>

namespace ui::helpers {

namespace {

using core::facade::SourceChoice;
using core::facade::Sources;

bool isMediaFile(QString const& path)
{
    return Sources::fileChoice(path).kind != core::video::source::info::Type::None;
}

} // namespace

bool needStartDrag(QPoint const& pressPosition, QPoint const& currentPosition)
{
    // QPoint::isNull() is true for (0, 0), so that exact position counts as no point.
    if (pressPosition.isNull() || currentPosition.isNull())
        return false;
    // With a start distance of 10, a move by (6, 4) is not enough and (6, 5) is.
    return (currentPosition - pressPosition).manhattanLength() > QApplication::startDragDistance();
}

QList<SourceChoice> sourceChoicesByUrls(QList<QUrl> const& urls)
{
    QList<SourceChoice> choices;
    for (QUrl const& url : urls) {
        if (!url.isLocalFile())
            continue;
        SourceChoice const choice = Sources::fileChoice(url.toLocalFile());
        if (choice.kind != core::video::source::info::Type::None)
            choices << choice;
    }
    return choices;
}

bool hasMediaFiles(QList<QUrl> const& urls)
{
    for (QUrl const& url : urls)
        if (url.isLocalFile() && isMediaFile(url.toLocalFile()))
            return true;
    return false;
}

} // namespace ui::helpers
