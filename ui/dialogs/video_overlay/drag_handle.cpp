/*
 * Turns a left-button drag into offset signals and draws a centred icon. A press stores the point,
 * each move with the button held reports the distance from it, and the release ends the drag. The
 * cursor changes between an open and a closed hand along the way.
 */
#include "ui/dialogs/video_overlay/drag_handle.h"

#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme_access.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui::dialogs::video_overlay {

namespace {

QString const dragHandleIconKey = QStringLiteral("dialogs/video_overlay/drag_handle");

} // namespace

DragHandle::DragHandle() : QWidget(nullptr), m_icon(std::make_unique<ui::common::SvgIcon>(dragHandleIconKey))
{
    setCursor(Qt::OpenHandCursor);
    connect(m_icon.get(), &ui::common::SvgIcon::repaintNeeded, this, qOverload<>(&QWidget::update));
    // The icon is drawn by the theme in force when it is loaded: a switch of theme loads it again.
    if (auto* const themes = ui::common::themeManager())
        connect(themes, &ui::common::theme::ThemeManager::themeChanged, this, &DragHandle::reloadIcon);
}

DragHandle::~DragHandle() = default;

QSize DragHandle::minimumSizeHint() const
{
    QMargins const margins = contentsMargins();
    // A size that is not valid, such as -1 by -1, is raised to 0 by 0, so the hint never falls
    // below the margins.
    QSize const icon = m_icon->recomendedSize().expandedTo(QSize(0, 0));
    return icon + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize DragHandle::sizeHint() const
{
    return minimumSizeHint();
}

void DragHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // Kept in widget coordinates, as the moves are, so the two can be subtracted.
    m_pressPoint = event->localPos().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void DragHandle::mouseMoveEvent(QMouseEvent* event)
{
    // Qt delivers moves to a widget without mouse tracking only while a button is held on it.
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The offset is what is still to be moved, not the total since the press. Pressed at (10, 10)
    // with the pointer now at (14, 10) it is (4, 0); once the window has moved by that, the
    // pointer is at (10, 10) again and the offset is zero.
    emit moveRequested(event->localPos().toPoint() - m_pressPoint);
}

void DragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    setCursor(Qt::OpenHandCursor);
    emit released();
}

void DragHandle::paintEvent(QPaintEvent*)
{
    QSize const size = m_icon->recomendedSize();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    QRectF const contents(contentsRect());
    // Centred in the contents rectangle at the recommended size; the icon is not stretched when
    // the widget is larger.
    QRectF const place(contents.center().x() - size.width() / 2.0, contents.center().y() - size.height() / 2.0,
                       size.width(), size.height());
    QPainter painter(this);
    m_icon->draw(&painter, place.toRect());
}

void DragHandle::reloadIcon()
{
    // Setting the same key again is what reloads the icon in the new theme's look.
    m_icon->setIcon(dragHandleIconKey);
    update();
}

} // namespace ui::dialogs::video_overlay

#include "moc_drag_handle.cpp"
