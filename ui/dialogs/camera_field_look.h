#pragma once

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"

#include <QColor>
#include <QFont>

namespace ui::dialogs {

// The look of the camera section's field titles and values: the theme's title font at 12 points, medium weight,
// in the theme's text colour as it shows under the pointer.
struct CameraFieldLook
{
    QFont font;
    QColor colour;
};

inline CameraFieldLook cameraFieldLook(ui::common::theme::Theme const& theme)
{
    CameraFieldLook look{theme.titleFont(), theme.text().hover(0)};
    look.font.setPixelSize(12_dpy);
    look.font.setWeight(57);
    return look;
}

} // namespace ui::dialogs
