/*
 * Puts the pair of marks around an empty text too.
 */
#include "ui/im/notifications/isolated_text.h"

namespace ui::im {

QString isolatedText(QString const& text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace ui::im
