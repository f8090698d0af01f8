#include "ui/main/properties_geometry.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/floating_widget.h"
#include "ui/main/main_window.h"
#include "ui/main/window_placement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ui::main {

QRect calculateGeometryForTool(QSize const& size, QRect const& mainRect, QRect const& screenRect)
{
    int const top = mainRect.top() + int(102_dpy);
    int const bottom = top + size.height() - 1;

    // Beside the main window on its left, overlapping its edge a little so that the two read as one.
    int right = mainRect.left() + int(24_dpx);
    int left = right - size.width() + 1;
    if (left < screenRect.left()) {
        left = mainRect.right() - int(24_dpx);
        right = left + size.width() - 1;
        if (right > screenRect.right()) {
            // No room on either side: over the main window's left part.
            left = mainRect.left() - int(8_dpx);
            right = left + size.width() - 1;
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect toolWindowArea(QRect const& available)
{
    int const margin = int(16_dpy);
    return available.adjusted(0, margin, 0, -margin);
}

QRect keptOnScreen(QRect const& window, QMargins const& frame, QSize const& minimum, QRect const& available)
{
    return window_placement::fitInto(window, frame, minimum, toolWindowArea(available));
}

int fittedPanelHeight(int wanted, int least, int chrome, int room)
{
    return std::max(least, std::min(wanted, room - chrome));
}

void keepToolWindowOnScreen(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    QWindow* const handle = window->windowHandle();
    QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!screen && handle)
        screen = handle->screen();
    if (!screen)
        return;
    QRect const inside = window->geometry();
    QMargins const frame = handle ? handle->frameMargins() : QMargins();
    QRect const placed = keptOnScreen(inside, frame, window->minimumSize(), screen->availableGeometry());
    // The inside's geometry, not move(): a window's position is that of its frame.
    if (placed != inside)
        window->setGeometry(placed);
}

QRect toolAnchorGeometry(MainWindow* mainWindow, QWidget* widget)
{
    if (mainWindow)
        return mainWindow->geometry();
    return widget ? widget->window()->geometry() : QRect();
}

QRect getScreenGeometry(QWidget* widget)
{
    QScreen* screen = nullptr;
    if (widget) {
        // A shown window knows its screen; one not shown yet goes where its geometry lies.
        QWidget* const window = widget->window();
        QWindow* const handle = window->windowHandle();
        if (handle && window->isVisible())
            screen = handle->screen();
        if (!screen)
            screen = QGuiApplication::screenAt(window->geometry().center());
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

controls::FloatingWidget* makeToolWindow(MainWindow* mainWindow, QWidget* parent, QWidget* content,
                                         QObject* context)
{
    auto* const window = new controls::FloatingWidget(mainWindow, parent, true);
    window->setObjectName(QStringLiteral("propertiesToolWindow"));
    window->setContent(content);
    QPointer<controls::FloatingWidget> const guarded = window;
    QObject::connect(
        window, &controls::FloatingWidget::resized, context,
        [guarded] {
            if (guarded)
                keepToolWindowOnScreen(guarded);
        },
        Qt::QueuedConnection);
    return window;
}

void dropToolWindow(QPointer<controls::FloatingWidget>& window, QObject* context)
{
    if (!window)
        return;
    controls::FloatingWidget* const old = window;
    window = nullptr;
    old->disconnect(context);
    old->hide();
    old->deleteLater();
}

} // namespace ui::main
