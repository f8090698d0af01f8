#include "ui/helpers/mac/native_window.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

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

// Qt's own X connection; null on other platforms.
xcb_connection_t* qtXConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    QPlatformNativeInterface* const native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection")) : nullptr;
}

// A window manager stacks a window that asks to stay on top in a band of its own, but takes an undecorated window
// that fills a screen for a full-screen one and stacks it in a higher band while it, or nothing, has the focus
// (openbox does): a raise cannot lift a window out of its band, so the tool bar would stay under the drawing
// windows. A window kept for another (WM_TRANSIENT_FOR) goes above that window in whatever band it is. Each plain
// levelled window is therefore kept for the shown window of the next lower level on its screen, and for none when
// there is none. Windows that Qt itself keeps for another (dialogs, tool windows, pop-ups) are left as they are.
// Without a window manager the property is read by no one.
void keepAboveLowerLevels(QList<QWidget*> const& levelledInOrder)
{
    xcb_connection_t* const connection = qtXConnection();
    if (!connection)
        return;
    for (int i = 0; i < levelledInOrder.size(); ++i) {
        QWidget* const window = levelledInOrder.at(i);
        QWindow* const handle = window->windowHandle();
        if (!handle || window->windowType() != Qt::Window || handle->transientParent())
            continue;
        int const level = window->property(levelProperty).toInt();
        QWidget* below = nullptr;
        for (int j = i - 1; j >= 0 && !below; --j) {
            QWidget* const candidate = levelledInOrder.at(j);
            if (candidate->property(levelProperty).toInt() < level && candidate->windowHandle() &&
                candidate->windowHandle()->screen() == handle->screen())
                below = candidate;
        }
        auto const id = static_cast<xcb_window_t>(window->winId());
        if (below) {
            auto const parent = static_cast<xcb_window_t>(below->winId());
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32,
                                1, &parent);
        } else {
            xcb_delete_property(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
        }
    }
    xcb_flush(connection);
}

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
    keepAboveLowerLevels(levelled);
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
