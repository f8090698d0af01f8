#pragma once

#include <QColor>
#include <QImage>

#include <utility>

namespace test_support {

// The first and the last pixel along one row (horizontal) or one column (vertical) of the picture that pass the
// test; -1, -1 when none does.
template <class PixelTest>
std::pair<int, int> pixelRun(QImage const& image, Qt::Orientation along, int line, PixelTest const& passes)
{
    int const count = along == Qt::Horizontal ? image.width() : image.height();
    int first = -1, last = -1;
    for (int i = 0; i < count; ++i) {
        QColor const pixel = along == Qt::Horizontal ? image.pixelColor(i, line) : image.pixelColor(line, i);
        if (passes(pixel)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return {first, last};
}

// A test for pixelRun: the colour, opaque.
inline auto opaquePixelOf(QColor const& color)
{
    return [rgb = color.rgb()](QColor const& pixel) { return pixel.alpha() == 255 && pixel.rgb() == rgb; };
}

// A test for pixelRun: anything painted.
inline bool paintedPixel(QColor const& pixel)
{
    return pixel.alpha() > 0;
}

} // namespace test_support
