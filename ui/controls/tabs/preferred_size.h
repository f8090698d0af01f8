#pragma once

#include <QWidget>

#include <algorithm>

namespace ui::controls::tabs {

// The size the bars give a widget they place by hand: the largest of what it asks for and its least size, within
// its largest size.
inline QSize preferredSize(QWidget const* widget)
{
    QSize const minimumHint = widget->minimumSizeHint();
    QSize const hint = widget->sizeHint();
    QSize const minimum = widget->minimumSize();
    QSize const maximum = widget->maximumSize();
    return QSize(
        std::min(std::max({std::max(minimumHint.width(), 0), minimum.width(), hint.width()}), maximum.width()),
        std::min(std::max({std::max(minimumHint.height(), 0), minimum.height(), hint.height()}), maximum.height()));
}

} // namespace ui::controls::tabs
