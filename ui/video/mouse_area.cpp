#include "ui/video/mouse_area.h"

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "libcore/misc/cursor.h"
#include "libcore/misc/geometry.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "ui/application.h"
#include "ui/helpers/dpi.h"

#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

#include <cmath>

namespace ui::video {

namespace {

// The band round the picture that still belongs to the area, in points.
constexpr int bandWidth = 16;

core::video::mouse::IMouseManager* applicationMouseManager()
{
    ui::Application* const application = ui::app();
    core::facade::Facades* const root = application ? application->core() : nullptr;
    core::video::ICore* const video = root ? root->videoCore() : nullptr;
    core::video::box::ICollection* const collection = video ? video->boxCollection() : nullptr;
    return collection ? collection->mouseManager() : nullptr;
}

} // namespace

struct MouseArea::Impl
{
    // The manager belongs to the collection; a guard keeps a late event from reaching one already gone.
    QPointer<core::video::mouse::IMouseManager> manager;
};

MouseArea::MouseArea(QWidget* parent) : MouseArea(applicationMouseManager(), parent) {}

MouseArea::MouseArea(core::video::mouse::IMouseManager* manager, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>())
{
    d->manager = manager;
    setAcceptDrops(false);
    setAttribute(Qt::WA_MouseTracking);
    if (manager)
        connect(manager, &core::video::mouse::IMouseManager::cursorShapeChanged, this,
                &MouseArea::onCursorShapeChanged);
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
    if (d->manager)
        d->manager->enter();
    QWidget::enterEvent(event);
}

void MouseArea::leaveEvent(QEvent* event)
{
    if (d->manager)
        d->manager->leave();
    QWidget::leaveEvent(event);
}

void MouseArea::mouseMoveEvent(QMouseEvent* event)
{
    // Ignored first: the preview under the area follows the pointer too (its hover marks).
    event->ignore();
    if (d->manager)
        d->manager->move(mapToFloat(event->pos()), event->modifiers());
}

void MouseArea::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!d->manager)
        return;
    QPointF const position = mapToFloat(event->pos());
    if (event->button() == Qt::LeftButton)
        d->manager->pressLeftButton(position);
    else if (event->button() == Qt::RightButton)
        d->manager->pressRightButton(position);
}

void MouseArea::mouseReleaseEvent(QMouseEvent* event)
{
    // Ignored: the preview learns of the release too (a click off the picture ends the editing).
    event->ignore();
    if (!d->manager)
        return;
    QPointF const position = mapToFloat(event->pos());
    if (event->button() == Qt::LeftButton)
        d->manager->releaseLeftButton(position);
    else if (event->button() == Qt::RightButton)
        d->manager->releaseRightButton(position);
}

void MouseArea::wheelEvent(QWheelEvent* event)
{
    if (!d->manager)
        return;
    // Eighths of a degree to degrees of turn: one usual notch is 15.
    int const steps = static_cast<int>(std::lround(event->angleDelta().y() * 0.125));
    d->manager->mouseWheel(mapToFloat(event->position().toPoint()), steps, event->modifiers());
}

} // namespace ui::video

#include "moc_mouse_area.cpp"
