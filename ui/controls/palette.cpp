#include "ui/controls/palette.h"

#include <QColor>
#include <QFont>

namespace ui::controls {

QColor windowBackgroundColor()
{
    return QColor(Qt::white);
}

QFont newItemNotificationFont()
{
    QFont font;
    font.setPointSize(7);
    return font;
}

} // namespace ui::controls
