#pragma once

// What the flat and the frame buttons draw alike: the frame's path by the corners it rounds, and the fixed colour
// sets both offer for their border and background.

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/helpers/painting/rounded_rect.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <array>

namespace ui::controls::button_look {

using FourColors = std::array<QColor, 4>; // normal, hover, pressed, disabled

// 0 all corners, 1 to 4 the two corners of the left, right, top or bottom side; anything else square.
inline QPainterPath framePath(QRectF const& rect, double radius, int roundingType)
{
    QPainterPath path;
    switch (roundingType) {
    case 0:
        path.addRoundedRect(rect, radius, radius);
        return path;
    case 1:
        return ui::helpers::leftRoundedRect(rect, radius);
    case 2:
        return ui::helpers::rightRoundedRect(rect, radius);
    case 3:
        return ui::helpers::topRoundedRect(rect, radius);
    case 4:
        return ui::helpers::bottomRoundedRect(rect, radius);
    default:
        path.addRect(rect);
        return path;
    }
}

inline QColor halfOpaque(QColor color)
{
    color.setAlphaF(0.5);
    return color;
}

// The flat button weighs its disabled look by the same measure.
using ui::common::contrastRatio;

// The first step of the accent table, normal, hover or pressed, on which (or against which) the given colour
// reads; the pressed, darkest step when none does. A theme whose accent reads as it is keeps it.
inline QColor readableAccent(ui::common::ColorTable const& accent, QColor const& other)
{
    return ui::common::firstReadableOn({other}, {accent.normal(0), accent.hover(0), accent.pressed(0)});
}

// An accent fill under a text of the given colour: the first readable step of the accent table for normal, and
// under the pointer the step after it where the text still reads on that, else the readable step moved further
// from the text, so that hovering never makes the text harder to read.
struct AccentFill
{
    QColor normal;
    QColor hover;
};

inline AccentFill readableAccentFill(ui::common::ColorTable const& accent, QColor const& text)
{
    bool const lightText = contrastRatio(text, Qt::black) > contrastRatio(text, Qt::white);
    auto awayFromText = [&](QColor const& step) { return lightText ? step.darker(125) : step.lighter(115); };
    auto reads = [&](QColor const& step) { return contrastRatio(step, text) >= ui::common::textContrast; };
    QColor const steps[3] = {accent.normal(0), accent.hover(0), accent.pressed(0)};
    for (int i = 0; i < 3; ++i) {
        if (!reads(steps[i]))
            continue;
        QColor const next = i < 2 ? steps[i + 1] : awayFromText(steps[i]);
        return {steps[i], reads(next) ? next : awayFromText(steps[i])};
    }
    return {steps[2], awayFromText(steps[2])};
}

// Flat tints of the accent are worked out as the screen shows them.
using ui::common::over;

struct FrameColorSet
{
    FourColors border;
    FourColors background;
};

// The sets 0 (default), 1 (accent hover) and 2 (accent); false for any other. With an accent table the two accent
// sets take it, light tints of it for their grounds; without one they keep the fixed green the frame button has
// always offered.
inline bool frameColorSet(int set, ui::common::ColorTable const* accent, FrameColorSet* colors)
{
    QColor const white(Qt::white);
    switch (set) {
    case 0:
        *colors = {{QColor("#CFD2D2"), QColor("#9DD6EB"), QColor("#9DD6EB"), QColor("#E7E8E8")},
                   {QColor("#EDEDED"), QColor("#DDF3FB"), QColor("#C8EDFA"), QColor("#F6F6F6")}};
        return true;
    case 1:
        if (!accent) {
            *colors = {{QColor("#CFD2D2"), QColor("#58DA00"), QColor("#58DA00"), QColor("#E7E8E8")},
                       {QColor("#EDEDED"), QColor("#D4FFC6"), QColor("#D4FFC6"), QColor("#F6F6F6")}};
            return true;
        }
        *colors = {{QColor("#CFD2D2"), accent->normal(0), accent->normal(0), QColor("#E7E8E8")},
                   {QColor("#EDEDED"), over(accent->normal(0), 0.22, white), over(accent->normal(0), 0.22, white),
                    QColor("#F6F6F6")}};
        return true;
    case 2: {
        if (!accent) {
            *colors = {{QColor("#58DA00"), QColor("#70E237"), QColor("#44CB00"), halfOpaque(QColor("#58DA00"))},
                       {QColor("#D4FFC6"), QColor("#E8FFE1"), QColor("#C0ECB4"), halfOpaque(QColor("#D4FFC6"))}};
            return true;
        }
        QColor const a = accent->normal(0);
        *colors = {
            {a, accent->hover(0), accent->pressed(0), halfOpaque(a)},
            {over(a, 0.22, white), over(a, 0.12, white), over(a, 0.32, white), halfOpaque(over(a, 0.22, white))}};
        return true;
    }
    default:
        return false;
    }
}

} // namespace ui::controls::button_look
