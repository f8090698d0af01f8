#include "libcore/misc/mac/dock.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QString>

namespace core::misc::mac::dock {

int getOrientation()
{
    // Qt keeps the work area the window manager announces (_NET_WORKAREA) as the screen's available geometry.
    QScreen const* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return Unknown;
    return orientationFromWorkArea(screen->geometry(), screen->availableGeometry());
}

int orientationFromName(QString const& name)
{
    static char const* const names[] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i) {
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return Unknown;
}

int orientationFromWorkArea(QRect const& screen, QRect const& available)
{
    if (!screen.isValid() || !available.isValid() || !screen.contains(available))
        return Unknown;
    int const strips[] = {
        available.left() - screen.left(),
        available.top() - screen.top(),
        screen.right() - available.right(),
        screen.bottom() - available.bottom(),
    };
    int side = Unknown;
    int widest = 0;
    for (int i = 0; i < 4; ++i) {
        if (strips[i] > widest) {
            widest = strips[i];
            side = i + 1;
        }
    }
    return side;
}

} // namespace core::misc::mac::dock
