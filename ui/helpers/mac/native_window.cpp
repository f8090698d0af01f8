#include "ui/helpers/mac/native_window.h"

#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace ui::helpers::mac {

namespace {

char const levelProperty[] = "_vz_window_level";

// The top-level widget with its native window made, as the window calls need one. Only the top level is made
// native: a child made native would get a window of its own and paint apart from its parent.
QWidget* nativeWindowOf(QWidget* widget)
{
    QWidget* window = widget->window();
    window->winId();
    return window;
}

} // namespace

void setWindowLevel(QWidget* widget, int level)
{
    if (!widget)
        return;
    QWidget* window = nativeWindowOf(widget);
    window->setProperty(levelProperty, level);

    Qt::WindowFlags const current = window->windowFlags();
    Qt::WindowFlags const wanted = level > 0 ? current | Qt::WindowStaysOnTopHint : current & ~Qt::WindowStaysOnTopHint;
    if (wanted == current)
        return;
    // QWidget::setWindowFlags would recreate the window and hide it; the window system is told directly instead,
    // and the widget is brought into line without being told to do anything.
    window->overrideWindowFlags(wanted);
    if (QWindow* handle = window->windowHandle())
        handle->setFlags(wanted);
}

int getWindowLevel(QWidget* widget)
{
    if (!widget)
        return 0;
    return nativeWindowOf(widget)->property(levelProperty).toInt();
}

void makeFirstResponder(QWidget* widget)
{
    if (!widget)
        return;
    QWidget* window = nativeWindowOf(widget);
    window->activateWindow();
    window->setFocus(Qt::OtherFocusReason);
}

} // namespace ui::helpers::mac
