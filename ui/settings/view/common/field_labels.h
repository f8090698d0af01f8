#pragma once

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"

#include <initializer_list>

namespace ui::settings::view::common {

// The look of the labels over the settings pages' fields: the theme's title font at 12 points, medium weight, in the
// theme's pressed text colour. Null labels (a control a page left out) are passed over.
inline void styleFieldLabels(ui::common::theme::Theme const& theme,
                             std::initializer_list<ui::controls::PlainText*> labels)
{
    QFont font = theme.titleFont();
    font.setPixelSize(12_dpy);
    font.setWeight(57);
    QColor const color = theme.text().pressed(0);
    for (ui::controls::PlainText* const label : labels) {
        if (!label)
            continue;
        label->setFont(font);
        label->setTextColor(color);
    }
}

} // namespace ui::settings::view::common
