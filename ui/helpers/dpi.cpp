/*
 * Converts design points, 72 to the inch, into pixels and back. The conversions rest on one
 * reading of the primary screen's DPI, made at the first call; a first call before the
 * QGuiApplication exists therefore fixes 72, a factor of 1, for the process. The overloads for
 * sizes, points, margins and rectangles go through the single-value forms, and the argument's type
 * picks integer or floating arithmetic.
 */
#include "ui/helpers/dpi.h"

#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <QWindow>

namespace ui::helpers {

namespace {

struct ScreenDpi
{
    int x = 72;
    int y = 72;
};

// Without an application or a screen there is nothing to read: the design points are then taken as pixels.
ScreenDpi readScreenDpi()
{
    ScreenDpi dpi;
    // The cast also gives null for a plain QCoreApplication, which has no screens.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return dpi;
    QScreen const* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return dpi;
    dpi.x = static_cast<int>(screen->logicalDotsPerInchX());
    dpi.y = static_cast<int>(screen->logicalDotsPerInchY());
    return dpi;
}

// A function-local static: two threads reaching the first use together read the screen once.
ScreenDpi const& screenDpi()
{
    static ScreenDpi const dpi = readScreenDpi();
    return dpi;
}

} // namespace

int logicalDpiX()
{
    return screenDpi().x;
}

int logicalDpiY()
{
    return screenDpi().y;
}

int considerDpiX(int value)
{
    // Multiplied before it is divided: 10 at 96 DPI is 960 / 72 = 13, while 96 / 72 first would
    // give 1 and no scaling. Negative values truncate towards zero, so -10 gives -13.
    return value * screenDpi().x / 72;
}

int considerDpiY(int value)
{
    return value * screenDpi().y / 72;
}

double considerDpiX(double value)
{
    return screenDpi().x * value / 72.0;
}

double considerDpiY(double value)
{
    return screenDpi().y * value / 72.0;
}

double reverseConsiderDpiX(double value)
{
    // Undoes the floating form: 40 pixels at 96 DPI are 30 points. A value from the integer form
    // has lost its fraction, so 10 points become 13 pixels and come back as 9.75.
    return value * 72.0 / screenDpi().x;
}

double reverseConsiderDpiY(double value)
{
    return value * 72.0 / screenDpi().y;
}

double considerDpi(double value, bool horizontal)
{
    return horizontal ? considerDpiX(value) : considerDpiY(value);
}

QSize considerDpi(QSize const& size)
{
    return QSize(considerDpiX(size.width()), considerDpiY(size.height()));
}

QPoint considerDpi(QPoint const& point)
{
    return QPoint(considerDpiX(point.x()), considerDpiY(point.y()));
}

QMargins considerDpi(QMargins const& margins)
{
    return QMargins(considerDpiX(margins.left()), considerDpiY(margins.top()), considerDpiX(margins.right()),
                    considerDpiY(margins.bottom()));
}

QRect considerDpi(QRect const& rect)
{
    // Rectangles that touch in points can end up a pixel apart: at 96 DPI x 2 with width 2 becomes
    // 2 and 2, ending at 4, while a neighbour at x 4 moves to 5.
    return QRect(considerDpiX(rect.x()), considerDpiY(rect.y()), considerDpiX(rect.width()),
                 considerDpiY(rect.height()));
}

QSizeF considerDpi(QSizeF const& size)
{
    return QSizeF(considerDpiX(size.width()), considerDpiY(size.height()));
}

QPointF considerDpi(QPointF const& point)
{
    return QPointF(considerDpiX(point.x()), considerDpiY(point.y()));
}

QRectF considerDpi(QRectF const& rect)
{
    return QRectF(considerDpiX(rect.x()), considerDpiY(rect.y()), considerDpiX(rect.width()),
                  considerDpiY(rect.height()));
}

double zoomFactor(QWidget* widget)
{
    if (!widget)
        return 1.0;
    QWidget* top = widget;
    // A dialog with a parent also has a parentWidget(), so the climb ends at the outermost owner.
    while (top->parentWidget())
        top = top->parentWidget();
    QWindow const* window = top->windowHandle();
    if (!window || !window->screen())
        return 1.0;
    // Read anew at each call, unlike the DPI above, so it follows the window to another screen.
    return window->screen()->logicalDotsPerInch() / 72.0;
}

double devicePixelRatio()
{
    static double const ratio = [] {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return 1.0;
        QScreen const* screen = QGuiApplication::primaryScreen();
        return screen ? screen->devicePixelRatio() : 1.0;
    }();
    return ratio;
}

bool useBuiltinQtDpiSupport()
{
    return false;
}

} // namespace ui::helpers
