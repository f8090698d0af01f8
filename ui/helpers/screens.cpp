/*
 * Finds the screen that a point, rectangle or widget is on by taking the first match in the
 * application's list, and moves windows back into the free area of theirs. boundWindowToScreen()
 * gets that area from screenAvailableRectUnderRect() and takes a null rectangle as the sign to
 * leave the window alone.
 */
#include "ui/helpers/screens.h"

#include "ui/common/types/dpi.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace ui::helpers {

QRect screenRectUnderRect(QRect const& rect)
{
    for (QScreen const* screen : QGuiApplication::screens())
        if (screen->geometry().intersects(rect))
            return screen->geometry();
    return QRect();
}

QRect screenRectUnderPoint(QPoint const& point)
{
    for (QScreen const* screen : QGuiApplication::screens())
        if (screen->geometry().contains(point))
            return screen->geometry();
    return QRect();
}

QRect screenAvailableRectUnderRect(QRect const& rect)
{
    for (QScreen const* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect))
            return screen->availableGeometry();
    return QRect();
}

QRect screenRectUnderWidget(QWidget* widget)
{
    if (!widget)
        return QRect();
    return screenRectUnderRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

void boundWindowToScreen(QWidget* window, QFlags<Qt::Orientation> orientations)
{
    if (!window)
        return;
    QRect const original(window->pos(), window->size());
    QRect const screen = screenAvailableRectUnderRect(original);
    // On no screen there is no area to pull the window into; where it should go is the desktop's business.
    if (screen.isNull())
        return;
    int const marginX = 16_dpx;
    int const marginY = 16_dpy;
    QRect r = original;
    if (orientations.testFlag(Qt::Horizontal)) {
        // QRect's right() is the last column inside. On an area 1920 wide from 0 with a margin of
        // 16, the limits are 16 and 1903; a window 400 wide at 1800 ends at 2199 and is moved to
        // start at 1504.
        int const minLeft = screen.left() + marginX;
        int const maxRight = screen.right() - marginX;
        if (r.left() < minLeft)
            r.moveLeft(minLeft);
        if (r.right() > maxRight)
            r.moveRight(maxRight);
    }
    if (orientations.testFlag(Qt::Vertical)) {
        int const minTop = screen.top() + marginY;
        int const maxBottom = screen.bottom() - marginY;
        // The top is corrected after the bottom, so it wins when the window is too tall for both.
        if (r.bottom() > maxBottom)
            r.moveBottom(maxBottom);
        if (r.top() < minTop)
            r.moveTop(minTop);
    }
    if (r != original)
        window->move(r.topLeft());
}

} // namespace ui::helpers
