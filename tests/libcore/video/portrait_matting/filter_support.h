#pragma once

// What the matting filters' tests share: masks drawn by hand (a person as an ellipse), frames and backgrounds with
// detail a blur or a misplaced background shows, and picture comparisons.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace matting_filter_test {

// 0 around, 255 inside an ellipse over the middle of the mask (its edge antialiased), as a network's mask of a
// person would be.
inline QImage ellipseMask(QSize size, QRectF const& partOfMask = QRectF(0.25, 0.15, 0.5, 0.7))
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(partOfMask.x() * size.width(), partOfMask.y() * size.height(),
                               partOfMask.width() * size.width(), partOfMask.height() * size.height()));
    painter.end();
    return picture.convertToFormat(QImage::Format_Grayscale8);
}

inline QImage filledMask(QSize size, int value)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(uint(value));
    return mask;
}

// Opaque stripes and checks in several colours: sharp edges everywhere, which the blur softens.
inline QImage patternFrame(QSize size, int seed = 0)
{
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* const line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            bool const check = ((x / 6) + (y / 6) + seed) % 2 == 0;
            int const red = (x * 255) / std::max(1, size.width() - 1);
            int const green = check ? 230 : 20;
            int const blue = ((y / 3) % 3) * 120;
            line[x] = qRgb(red, green, blue);
        }
    }
    return frame;
}

// A background with translucent parts (premultiplied), so that alpha is mixed as the colours are.
inline QImage translucentBackground(QSize size)
{
    QImage background(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* const line = reinterpret_cast<QRgb*>(background.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            int const alpha = 128 + (x * 127) / std::max(1, size.width() - 1);
            int const blue = ((y * 255) / std::max(1, size.height() - 1)) * alpha / 255;
            line[x] = qRgba(alpha / 3, ((x / 8) % 2) * alpha, blue, alpha);
        }
    }
    return background;
}

inline int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

inline std::string colourText(QRgb c)
{
    return "(" + std::to_string(qRed(c)) + ", " + std::to_string(qGreen(c)) + ", " + std::to_string(qBlue(c)) + ", " +
           std::to_string(qAlpha(c)) + ")";
}

// The largest difference of any channel of any pixel (premultiplied bytes), with where it is.
inline testing::AssertionResult agree(QImage const& actual, QImage const& expected, int tolerance)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << " instead of "
                                           << expected.width() << "x" << expected.height();
    int worst = -1;
    QPoint where;
    for (int y = 0; y < expected.height(); ++y) {
        auto const* const a = reinterpret_cast<QRgb const*>(actual.constScanLine(y));
        auto const* const e = reinterpret_cast<QRgb const*>(expected.constScanLine(y));
        for (int x = 0; x < expected.width(); ++x) {
            int const d = channelDifference(a[x], e[x]);
            if (d > worst) {
                worst = d;
                where = QPoint(x, y);
            }
        }
    }
    if (worst > tolerance)
        return testing::AssertionFailure()
               << "pixel (" << where.x() << ", " << where.y() << ") is " << colourText(actual.pixel(where))
               << " instead of " << colourText(expected.pixel(where)) << " (" << worst << " levels apart)";
    return testing::AssertionSuccess() << "at most " << worst << " levels apart";
}

// Where two pictures differ, brightened four times; black where they agree.
inline QImage differencePicture(QImage const& a, QImage const& b)
{
    QImage out(a.size(), QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            int const d = std::min(255, 4 * channelDifference(a.pixel(x, y), b.pixel(x, y)));
            out.setPixel(x, y, qRgb(d, d, d));
        }
    return out;
}

// The number of mask pixels over half.
inline int personArea(QImage const& mask)
{
    int count = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            count += mask.constScanLine(y)[x] > 127;
    return count;
}

} // namespace matting_filter_test
