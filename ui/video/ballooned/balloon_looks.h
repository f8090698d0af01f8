#pragma once

// What the three balloons share of the theme: the look of their titles.

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"

#include <QColor>
#include <QFont>

namespace ui::video::ballooned {

// The theme's title font at 12 points, medium weight: the balloons' and their sliders' titles.
inline QFont titleFontOf(common::theme::Theme const& theme)
{
    QFont font = theme.titleFont();
    font.setPixelSize(common::types::DPIY(12));
    font.setWeight(QFont::Medium);
    return font;
}

// The strongest of the theme's text colours, in which the titles and the colour rows' labels read.
inline QColor titleColorOf(common::theme::Theme const& theme)
{
    return theme.text().pressed(0);
}

} // namespace ui::video::ballooned
