#include "ui/controls/window_drag_handle.h"

#include <QMouseEvent>
#include <QWindow>

namespace ui::controls {

struct WindowDragHandle::Data
{
    bool handCursor = false;
    // The move the handle carries out itself: the button that started it, and where pointer and window were then.
    Qt::MouseButton movingButton = Qt::NoButton;
    QPoint pressGlobal;
    QPoint windowStart;
};

WindowDragHandle::WindowDragHandle(bool handCursor) : QWidget(nullptr), d(std::make_unique<Data>())
{
    d->handCursor = handCursor;
    if (handCursor)
        setCursor(Qt::OpenHandCursor);
}

WindowDragHandle::~WindowDragHandle() = default;

void WindowDragHandle::mousePressEvent(QMouseEvent* event)
{
    // The press is the handle's whatever happens: it never travels to the parent.
    event->accept();
    // A second button pressed during a move leaves that move alone; a move whose release never came is over.
    if (d->movingButton != Qt::NoButton && (event->buttons() & d->movingButton))
        return;
    d->movingButton = Qt::NoButton;
    QWidget* const top = window();
    QWindow* const handle = top->windowHandle();
    if (!handle)
        return;
    // The window manager moves the window until the button is released; no more events reach the handle.
    if (handle->startSystemMove())
        return;
    d->movingButton = event->button();
    d->pressGlobal = event->globalPos();
    d->windowStart = top->pos();
}

void WindowDragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (d->movingButton == Qt::NoButton) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    if (!(event->buttons() & d->movingButton)) {
        // The release went elsewhere (a grab taken meanwhile): the move is over.
        d->movingButton = Qt::NoButton;
        return;
    }
    window()->move(d->windowStart + (event->globalPos() - d->pressGlobal));
}

void WindowDragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (d->movingButton == Qt::NoButton || event->button() != d->movingButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    window()->move(d->windowStart + (event->globalPos() - d->pressGlobal));
    d->movingButton = Qt::NoButton;
}

} // namespace ui::controls

#include "moc_window_drag_handle.cpp"
