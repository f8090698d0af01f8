#include "ui/helpers/mac/native_window.h"

#include <QApplication>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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

bool restackPending = false;

// A window of a higher level goes above every shown window of a lower one. The stays-on-top hint alone puts them
// all in one band, where the window mapped last covers the others: the drawing windows, shown after the tool bar,
// would hide it. Run once the windows are mapped, so that their order is the levels'.
void restackByLevel()
{
    restackPending = false;
    QList<QWidget*> levelled;
    for (QWidget* const window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->property(levelProperty).toInt() > 0)
            levelled.append(window);
    std::stable_sort(levelled.begin(), levelled.end(), [](QWidget* a, QWidget* b) {
        return a->property(levelProperty).toInt() < b->property(levelProperty).toInt();
    });
    for (QWidget* const window : levelled)
        window->raise();
}

void scheduleRestack()
{
    if (restackPending || !qApp)
        return;
    restackPending = true;
    QTimer::singleShot(0, qApp, &restackByLevel);
}

} // namespace

void setWindowLevel(QWidget* widget, int level)
{
    if (!widget)
        return;
    QWidget* window = nativeWindowOf(widget);
    window->setProperty(levelProperty, level);
    if (level > 0)
        scheduleRestack();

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
