/*
 * Maps a mode to a fixed text; a number outside the enumeration, such as 2, falls past the switch.
 */
#include "libcore/video/virtual_background/mode.h"

namespace core::video::virtual_background {

QString modeToString(Mode mode)
{
    switch (mode) {
    case Blur:
        return QStringLiteral("virtual_background_mode_blur");
    case Replace:
        return QStringLiteral("virtual_background_mode_replace");
    }
    return QString();
}

} // namespace core::video::virtual_background
