#include "ui/main/window_placement.h"

#include <algorithm>

namespace ui::main::window_placement {

namespace {

// The room the area leaves for the inside once the frame is around it.
QSize roomFor(QMargins const& frame, QRect const& available)
{
    return QSize(available.width() - frame.left() - frame.right(), available.height() - frame.top() - frame.bottom());
}

// The inside's start along one axis: its far frame edge no further than the area's far edge, then its near frame
// edge no nearer than the area's near edge, which wins when the window is longer than the area.
int keptStart(int start, int length, int nearFrame, int farFrame, int areaStart, int areaLength)
{
    int const last = areaStart + areaLength - farFrame - length;
    return std::max(std::min(start, last), areaStart + nearFrame);
}

} // namespace

QRect fitInto(QRect const& inside, QMargins const& frame, QSize const& minimum, QRect const& available)
{
    QSize const size = inside.size().boundedTo(roomFor(frame, available)).expandedTo(minimum);
    int const x = keptStart(inside.x(), size.width(), frame.left(), frame.right(), available.x(), available.width());
    int const y = keptStart(inside.y(), size.height(), frame.top(), frame.bottom(), available.y(), available.height());
    return QRect(QPoint(x, y), size);
}

QRect centredIn(QSize const& wanted, QMargins const& frame, QSize const& minimum, QRect const& available)
{
    QSize const size = wanted.boundedTo(roomFor(frame, available)).expandedTo(minimum);
    int const outerWidth = size.width() + frame.left() + frame.right();
    int const outerHeight = size.height() + frame.top() + frame.bottom();
    // Halves taken apart, as QStyle::alignedRect centres, so that a window placed before keeps its place.
    QPoint const corner(available.x() + available.width() / 2 - outerWidth / 2 + frame.left(),
                        available.y() + available.height() / 2 - outerHeight / 2 + frame.top());
    return fitInto(QRect(corner, size), frame, minimum, available);
}

} // namespace ui::main::window_placement
