#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace ui::common {

// How far apart two colours read, as the ratio of their relative luminances (sRGB, each offset by 0.05): 1 for
// the same colour, 21 for black on white. Text wants 4.5 against its ground, icons and large text 3.
inline double relativeLuminance(QColor const& colour)
{
    auto const channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    QColor const rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

inline double contrastRatio(QColor const& first, QColor const& second)
{
    double const a = relativeLuminance(first);
    double const b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

double constexpr textContrast = 4.5;
double constexpr iconContrast = 3.0;
// The theme's text font is a light face: at 12 pixels its antialiased strokes keep only about three quarters of
// their colour's contrast, so a colour chosen for it asks for a third more than text in general.
double constexpr thinTextContrast = 6.0;

// The colour a part of the given opacity shows over a ground, to the eight bits a channel is painted with, so that
// its contrast can be weighed and a colour table holds the very colour the screen shows.
inline QColor over(QColor const& color, double opacity, QColor const& ground)
{
    auto const mix = [opacity](int part, int under) { return qRound(part * opacity + under * (1 - opacity)); };
    return QColor(mix(color.red(), ground.red()), mix(color.green(), ground.green()), mix(color.blue(), ground.blue()));
}

// The first of the colours that reads at the ratio on every one of the grounds; the last colour when none does.
// Lets a control keep its own colour where it reads and fall back to a theme colour where it would vanish.
inline QColor firstReadableOn(std::initializer_list<QColor> grounds, std::initializer_list<QColor> colours,
                              double ratio = textContrast)
{
    QColor chosen;
    for (QColor const& colour : colours) {
        chosen = colour;
        if (std::all_of(grounds.begin(), grounds.end(),
                        [&](QColor const& ground) { return contrastRatio(colour, ground) >= ratio; }))
            break;
    }
    return chosen;
}

} // namespace ui::common
