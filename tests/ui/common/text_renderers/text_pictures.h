#pragma once

// Pictures of what the text renderers draw, and the solid text that makes their fades readable: a row of
// overlapping full block glyphs covers every pixel of its line, so a pixel's alpha is the fade's value there.

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace test_support {

inline QFont blockFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    // The glyphs' advance is fractional; overlapping neighbours by two pixels leaves no seam between them.
    font.setLetterSpacing(QFont::AbsoluteSpacing, -2);
    return font;
}

inline QString blocks(int count)
{
    return QString(count, QChar(0x2588));
}

inline QImage pictureOf(QSize const& size, std::function<void(QPainter*)> const& draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(&painter);
    painter.end();
    return image;
}

inline int alphaAt(QImage const& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace test_support
