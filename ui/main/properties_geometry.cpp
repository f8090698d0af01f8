#include "ui/main/properties_geometry.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/floating_widget.h"
#include "ui/helpers/screens.h"
#include "ui/main/main_window.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <QWindow>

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

QRect toolAnchorGeometry(QWidget* widget)
{
    if (MainWindow* const window = mainWindow())
        return window->geometry();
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

controls::FloatingWidget* makeToolWindow(QWidget* parent, QWidget* content, QObject* context)
{
    auto* const window = new controls::FloatingWidget(parent, true);
    window->setObjectName(QStringLiteral("propertiesToolWindow"));
    window->setContent(content);
    QPointer<controls::FloatingWidget> const guarded = window;
    QObject::connect(
        window, &controls::FloatingWidget::resized, context,
        [guarded] {
            if (guarded)
                helpers::boundWindowToScreen(guarded, Qt::Vertical);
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
