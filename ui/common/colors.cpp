/*
 * Gives an opaque colour, parsed from its hex string on each call.
 */
#include "ui/common/colors.h"

#include <QColor>

namespace ui::common::colors {

QColor widgetTitleColor()
{
    return QColor(QStringLiteral("#667A83"));
}

} // namespace ui::common::colors
