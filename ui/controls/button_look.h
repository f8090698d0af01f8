#pragma once

// What the flat and the frame buttons draw alike: the frame's path by the corners it rounds, and the fixed colour
// sets both offer for their border and background.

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

struct FrameColorSet
{
    FourColors border;
    FourColors background;
};

// The sets 0 (default), 1 (green hover) and 2 (green); false for any other.
inline bool frameColorSet(int set, FrameColorSet* colors)
{
    switch (set) {
    case 0:
        *colors = {{QColor("#CFD2D2"), QColor("#9DD6EB"), QColor("#9DD6EB"), QColor("#E7E8E8")},
                   {QColor("#EDEDED"), QColor("#DDF3FB"), QColor("#C8EDFA"), QColor("#F6F6F6")}};
        return true;
    case 1:
        *colors = {{QColor("#CFD2D2"), QColor("#58DA00"), QColor("#58DA00"), QColor("#E7E8E8")},
                   {QColor("#EDEDED"), QColor("#D4FFC6"), QColor("#D4FFC6"), QColor("#F6F6F6")}};
        return true;
    case 2:
        *colors = {{QColor("#58DA00"), QColor("#70E237"), QColor("#44CB00"), halfOpaque(QColor("#58DA00"))},
                   {QColor("#D4FFC6"), QColor("#E8FFE1"), QColor("#C0ECB4"), halfOpaque(QColor("#D4FFC6"))}};
        return true;
    default:
        return false;
    }
}

} // namespace ui::controls::button_look
