#pragma once

// What the X server shows of a widget: the root window read back from the server (GetImage on the root, as
// ImageMagick's import does it, without starting a program for each picture), cut to the widget. For the previews
// that is the picture a person sees, whichever way it reached the screen.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace live_screen {

inline QImage screenPicture(QWidget& widget)
{
    QScreen* const screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Window 0 is the root window: the server's own pixels, not what the widget would paint now.
    QImage const root = screen->grabWindow(0).toImage();
    if (root.isNull())
        return {};
    qreal const ratio = widget.devicePixelRatioF();
    QPoint const origin = widget.mapToGlobal(QPoint(0, 0)) * ratio;
    return root.copy(QRect(origin, widget.size() * ratio)).convertToFormat(QImage::Format_RGB32);
}

} // namespace live_screen
