#include "ui/video/mouse_area.h"

#include "core/facade/preview.h"
#include "libcore/misc/cursor.h"
#include "libcore/misc/geometry.h"
#include "ui/helpers/dpi.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace ui::video {

namespace {

// The band round the picture that still belongs to the area, in points.
constexpr int bandWidth = 16;

} // namespace

MouseArea::MouseArea(core::facade::Preview* preview, QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(false);
    setAttribute(Qt::WA_MouseTracking);
    if (!preview)
        return;
    // The facade belongs to the application's facades; a connection ends with either side.
    using core::facade::Preview;
    connect(this, &MouseArea::entered, preview, &Preview::pointerEntered);
    connect(this, &MouseArea::left, preview, &Preview::pointerLeft);
    connect(this, &MouseArea::moved, preview, &Preview::pointerMoved);
    connect(this, &MouseArea::pressed, preview, &Preview::pointerPressed);
    connect(this, &MouseArea::released, preview, &Preview::pointerReleased);
    connect(this, &MouseArea::wheelTurned, preview, &Preview::wheelTurned);
    connect(preview, &Preview::cursorShapeChanged, this, &MouseArea::onCursorShapeChanged);
}

MouseArea::~MouseArea() = default;

QRect MouseArea::rect() const
{
    int const dx = ui::helpers::considerDpiX(bandWidth);
    int const dy = ui::helpers::considerDpiY(bandWidth);
    return QWidget::rect().adjusted(dx, dy, -dx, -dy);
}

QPointF MouseArea::mapToFloat(QPoint const& point) const
{
    return core::misc::globalPositionToRelative(QPointF(point), QRectF(rect()));
}

void MouseArea::onCursorShapeChanged(core::misc::CursorShape shape)
{
    setCursor(core::misc::cursor(shape));
}

void MouseArea::enterEvent(QEvent* event)
{
    emit entered();
    QWidget::enterEvent(event);
}

void MouseArea::leaveEvent(QEvent* event)
{
    emit left();
    QWidget::leaveEvent(event);
}

void MouseArea::mouseMoveEvent(QMouseEvent* event)
{
    // Ignored first: the preview under the area follows the pointer too (its hover marks).
    event->ignore();
    emit moved(mapToFloat(event->pos()), event->modifiers());
}

void MouseArea::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        emit pressed(mapToFloat(event->pos()), event->button());
}

void MouseArea::mouseReleaseEvent(QMouseEvent* event)
{
    // Ignored: the preview learns of the release too (a click off the picture ends the editing).
    event->ignore();
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        emit released(mapToFloat(event->pos()), event->button());
}

void MouseArea::wheelEvent(QWheelEvent* event)
{
    // Eighths of a degree to degrees of turn: one usual notch is 15.
    int const steps = static_cast<int>(std::lround(event->angleDelta().y() * 0.125));
    emit wheelTurned(mapToFloat(event->position().toPoint()), steps, event->modifiers());
}

} // namespace ui::video

#include "moc_mouse_area.cpp"
