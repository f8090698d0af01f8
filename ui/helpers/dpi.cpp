#include "ui/helpers/dpi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSize>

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
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return dpi;
    QScreen const* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return dpi;
    dpi.x = static_cast<int>(screen->logicalDotsPerInchX());
    dpi.y = static_cast<int>(screen->logicalDotsPerInchY());
    return dpi;
}

ScreenDpi const& screenDpi()
{
    static ScreenDpi const dpi = readScreenDpi();
    return dpi;
}

} // namespace

int considerDpiX(int value)
{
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

QSize considerDpi(QSize const& size)
{
    return QSize(considerDpiX(size.width()), considerDpiY(size.height()));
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

} // namespace ui::helpers
