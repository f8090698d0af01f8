#pragma once

// The pictures the transition tests draw with: red outgoing, blue incoming, on a green canvas.

#include <QColor>
#include <QImage>
#include <QSize>

namespace transition_test {

inline QColor const canvasColor(0, 255, 0);
inline QColor const red(255, 0, 0);
inline QColor const blue(0, 0, 255);

// Small by default: drawn unscaled it covers only a corner of a target.
inline QImage solid(QColor const& color, QSize size = QSize(10, 5))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

} // namespace transition_test
