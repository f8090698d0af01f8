#include "ui/helpers/widget_position.h"

#include "ui/common/dialog_widget_indents.h"

#include <QPoint>
#include <QRect>
#include <QString>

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
    // The sum in 64 bits: an area near the ends of the int range still centres.
    return static_cast<int>((qint64(areaStart) + areaEnd) / 2) - (widgetEnd - widgetStart) / 2;
}

// The digits right after the first occurrence of the key; -1 when the key is absent.
int numberAfter(QString const& text, QString const& key)
{
    int const at = text.indexOf(key);
    if (at < 0)
        return DialogWidgetIndents::notSet;
    int end = at + key.size();
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    bool ok = false;
    int const value = text.mid(at + key.size(), end - at - key.size()).toInt(&ok, 10);
    return ok ? value : 0;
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

DialogWidgetIndents parsePositionfromUrl(QString const& text)
{
    DialogWidgetIndents indents;
    indents.left = numberAfter(text, QStringLiteral("left="));
    if (indents.left == DialogWidgetIndents::notSet)
        indents.right = numberAfter(text, QStringLiteral("right="));
    indents.top = numberAfter(text, QStringLiteral("top="));
    if (indents.top == DialogWidgetIndents::notSet)
        indents.bottom = numberAfter(text, QStringLiteral("bottom="));
    return indents;
}

} // namespace ui::helpers
