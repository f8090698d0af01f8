#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>
#include <string>

namespace test_support {

// WCAG relative luminance of an opaque sRGB colour.
inline double relativeLuminance(QColor const& color)
{
    auto const linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// WCAG contrast ratio, 1 to 21.
inline double contrastRatio(QColor const& a, QColor const& b)
{
    double const la = relativeLuminance(a);
    double const lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a text looks like on its own background, read from the pixels of a picture: the ground is the colour most
// pixels of the area have, the ink the pixel that stands out from it most. Antialiased glyphs reach their full
// colour only in their cores, so the measured ratio never overstates the real one.
struct InkOnGround
{
    QColor ground;
    QColor ink;
    double ratio = 1.0;
    int inkPixels = 0; // pixels that differ from the ground at all

    std::string describe() const
    {
        return QStringLiteral("ink %1 on %2, %3:1").arg(ink.name(), ground.name()).arg(ratio, 0, 'f', 2).toStdString();
    }
};

// With the ground given: for small marks such as icons, which may cover most of their own box.
inline InkOnGround inkOnGround(QImage const& picture, QRect const& area, QColor const& groundColor)
{
    QImage const image = picture.convertToFormat(QImage::Format_RGB32);
    QRect const inside = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    InkOnGround result;
    if (counts.isEmpty())
        return result;
    QRgb ground = groundColor.rgb();
    if (!groundColor.isValid()) {
        ground = counts.constBegin().key();
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            if (it.value() > counts.value(ground))
                ground = it.key();
    }
    result.ground = QColor(ground);
    result.ink = result.ground;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.key() == ground)
            continue;
        result.inkPixels += it.value();
        double const ratio = contrastRatio(QColor(it.key()), result.ground);
        if (ratio > result.ratio) {
            result.ratio = ratio;
            result.ink = QColor(it.key());
        }
    }
    return result;
}

inline InkOnGround inkOnGround(QImage const& picture, QRect const& area)
{
    return inkOnGround(picture, area, QColor());
}

inline InkOnGround inkOnGround(QImage const& picture)
{
    return inkOnGround(picture, picture.rect());
}

} // namespace test_support
