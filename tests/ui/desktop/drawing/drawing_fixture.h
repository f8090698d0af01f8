#pragma once

// What the drawing tests share: a picture of a drawing model rendered on a transparent ground, counts of its
// pixels, and stamp files written into a private folder.

#include "ui/desktop/drawing/painter.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <gtest/gtest.h>

#include <functional>

namespace drawing_test {

// The part of the drawing inside the rectangle, as the canvases draw it (without a background).
inline QImage rendered(ui::desktop::drawing::Painter const& model, QRect const& rect)
{
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.translate(-rect.topLeft());
        model.render(painter, rect);
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

inline int countPixels(QImage const& image, std::function<bool(QColor const&)> const& which)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (which(image.pixelColor(x, y)))
                ++count;
    return count;
}

inline int opaquePixels(QImage const& image)
{
    return countPixels(image, [](QColor const& c) { return c.alpha() > 0; });
}

inline void writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A 16 by 16 square of the colour.
inline QByteArray squareSvg(char const* color)
{
    return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16' "
                      "fill='") +
           color + "'/></svg>";
}

} // namespace drawing_test
