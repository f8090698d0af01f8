#pragma once

#include "tests/support/pictures.h"
#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

#include <QApplication>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace test_support {

// The two shipped themes, for tables of cases that run over both.
inline QString const& nightTheme()
{
    static QString const name = QStringLiteral("standard-night");
    return name;
}

inline QString const& dayTheme()
{
    static QString const name = QStringLiteral("standard-day");
    return name;
}

// Switches the application's theme and lets the widgets' queued theme handlers run.
inline void useTheme(ui::Application& application, QString const& name)
{
    application.themeManager()->load(QStringLiteral(":/themes/%1.json").arg(name));
    QApplication::processEvents();
    QApplication::processEvents();
}

// Relative luminance and contrast ratio of sRGB colours, as the accessibility guidelines define them; written out
// here so that the measure does not lean on the code it checks.
inline double luminance(QColor const& colour)
{
    auto const linear = [](int value) {
        double const c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

inline double contrast(QColor const& a, QColor const& b)
{
    double const la = luminance(a);
    double const lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a person sees of a text or an icon in an area of a picture: the ground is the commonest opaque colour there,
// the ink the opaque pixel that stands out most from it (a glyph's stem, which antialiasing leaves whole).
struct Reading
{
    QColor ground;
    QColor ink;
    double ratio = 1.0;
};

inline std::ostream& operator<<(std::ostream& os, Reading const& reading)
{
    return os << reading.ink.name().toStdString() << " on " << reading.ground.name().toStdString() << " reads "
              << reading.ratio << ":1";
}

inline Reading readArea(QImage const& picture, QRect const& area)
{
    QImage const image = picture.convertToFormat(QImage::Format_ARGB32);
    QRect const inside = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            QRgb const pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255)
                ++counts[pixel];
        }
    Reading reading;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            reading.ground = QColor::fromRgb(it.key());
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        double const ratio = contrast(QColor::fromRgb(it.key()), reading.ground);
        if (ratio > reading.ratio) {
            reading.ratio = ratio;
            reading.ink = QColor::fromRgb(it.key());
        }
    }
    return reading;
}

// A child widget's area read in a picture of the window it lies in.
inline Reading readWidget(QImage const& windowPicture, QWidget* window, QWidget* part)
{
    return readArea(windowPicture, QRect(part->mapTo(window, QPoint(0, 0)), part->size()));
}

// A translucent window's picture laid over the ground it floats above, as a person sees it.
inline QImage overGround(QImage const& picture, QColor const& ground)
{
    QImage seen(picture.size(), QImage::Format_ARGB32);
    seen.fill(ground);
    QPainter(&seen).drawImage(0, 0, picture);
    return seen;
}

} // namespace test_support
