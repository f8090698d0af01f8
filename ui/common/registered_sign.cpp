/*
 * Returns the Unicode registered sign as a single UTF-16 character.
 */
#include "ui/common/registered_sign.h"

#include <QChar>

namespace ui::common {

QChar registeredSign()
{
    return QChar(0x00AE);
}

} // namespace ui::common
