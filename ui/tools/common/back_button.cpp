/*
 * Gives the back button its fixed look on construction: a 32 by 32 face around a 16 by 16 icon,
 * both scaled for DPI.
 */
#include "ui/tools/common/back_button.h"

#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/dpi.h"

#include <QColor>

namespace ui::tools::common {

BackButton::BackButton(QWidget* parent) : IconedButton(QStringLiteral("common_back"), parent)
{
    setFixedSize(ui::helpers::considerDpi(QSize(32, 32)));
    setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
    setBackgroundColor(ui::common::ColorTable(QColor(Qt::transparent)));
}

} // namespace ui::tools::common
