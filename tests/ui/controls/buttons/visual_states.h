#pragma once

// Measures for the look of a control in its visual states, taken from the pixels it paints: the contrast a person
// sees against the window's ground, and whether two looks differ at all.

#include "ui/common/theme/theme.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace test_support {

inline double relativeLuminance(QColor const& color)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// The WCAG contrast ratio, 1 to 21.
inline double contrastRatio(QColor const& a, QColor const& b)
{
    double const la = relativeLuminance(a);
    double const lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The widget and its children painted on the given ground, as they show in a window of that colour.
inline QImage paintedOn(QWidget& widget, QColor const& ground)
{
    QImage image(widget.size() * widget.devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(widget.devicePixelRatioF());
    image.fill(ground);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_RGB32);
}

// How far the picture as a whole stands out from the ground: the mean contrast of its pixels against it. A dimmed
// control has less of it; a control whose body or text got brighter on a dark ground has more.
inline double meanContrast(QImage const& image, QColor const& ground)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += contrastRatio(QColor(image.pixel(x, y)), ground);
    return sum / std::max(1, image.width() * image.height());
}

// The strongest contrast of any pixel against the given colour: for a text, its own contrast to its background.
inline double peakContrast(QImage const& image, QColor const& against)
{
    double best = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, contrastRatio(QColor(image.pixel(x, y)), against));
    return best;
}

// The number of pixels in which two pictures of one size differ by more than a rounding step.
inline int differingPixels(QImage const& a, QImage const& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb const p = a.pixel(x, y);
            QRgb const q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2)
                ++count;
        }
    return count;
}

// The window ground the controls of a theme stand on.
inline QColor windowGround(ui::common::theme::Theme const& theme)
{
    return theme.backgroundMiddle();
}

inline QString themeTag(ui::common::theme::StandardTheme theme)
{
    return theme == ui::common::theme::StandardTheme::night ? QStringLiteral("night") : QStringLiteral("day");
}

} // namespace test_support
