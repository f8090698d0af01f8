/*
 * Holds the tint in a local static, so returned references stay valid.
 */
#include "ui/window/window_header_color.h"

#include <QColor>

namespace ui::style6 {

QColor const& getWindowHeaderColor()
{
    static QColor const color(QStringLiteral("#EDF6FA"));
    return color;
}

} // namespace ui::style6
