#pragma once

#include "core/facade/sources.h"

#include <QList>
#include <QUrl>

class QPoint;

namespace ui::helpers {

// Whether the pointer has moved far enough from the press to start a drag: further than the application's start
// distance in Manhattan length. A null point on either side (a press never seen) starts nothing.
bool needStartDrag(QPoint const& pressPosition, QPoint const& currentPosition);

// One choice per local file of a kind the program plays (image, movie, presentation, PDF, tested in that order by
// the file's suffix): its kind and its path, in the order of the URLs; other URLs are skipped. Layers::placeSources
// puts them on a layer.
QList<core::facade::SourceChoice> sourceChoicesByUrls(QList<QUrl> const& urls);
// Whether any of the URLs is a local file of those kinds.
bool hasMediaFiles(QList<QUrl> const& urls);

} // namespace ui::helpers
