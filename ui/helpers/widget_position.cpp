#include "ui/helpers/widget_position.h"

#include "ui/common/dialog_widget_indents.h"

#include <QPoint>
#include <QRect>

#include <algorithm>

namespace ui::helpers {

namespace {

using ui::common::DialogWidgetIndents;

// One axis: near is the indent from the start (left, top), far the one from the end (right, bottom).
int place(int near, int far, int size, int areaSize, int areaStart, int areaEnd, int widgetStart, int widgetEnd)
{
    if (near != DialogWidgetIndents::notSet)
        return near + size > areaSize ? areaSize - size : near;
    if (far != DialogWidgetIndents::notSet)
        return std::max(0, areaSize - size - far);
    return (areaStart + areaEnd) / 2 - (widgetEnd - widgetStart) / 2;
}

} // namespace

QPoint positionForWidget(DialogWidgetIndents const& indents, QRect const& widget, QRect const& area)
{
    int const x = place(indents.left, indents.right, widget.width(), area.width(), area.left(), area.right(),
                        widget.left(), widget.right());
    int const y = place(indents.top, indents.bottom, widget.height(), area.height(), area.top(), area.bottom(),
                        widget.top(), widget.bottom());
    return QPoint(x, y);
}

} // namespace ui::helpers
