#include "libcore/video/titles/movement_resizing_handler.h"

#include "libcore/misc/cursor.h"
#include "libcore/misc/read_write_lockers.h"
#include "libcore/video/titles/i_movement_resizing_model.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace core::video::lower_third {

namespace {

using video::mouse::Portion;

bool sameRect(QRectF const& a, QRectF const& b)
{
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) && qFuzzyCompare(a.width(), b.width()) &&
           qFuzzyCompare(a.height(), b.height());
}

bool isEmptyRect(QRectF const& rect)
{
    return !(rect.width() > 0 && rect.height() > 0);
}

} // namespace

MovementResizingHandler::MovementResizingHandler(std::shared_ptr<IMovementResizingModel> model)
    : QObject(nullptr), m_model(std::move(model))
{}

MovementResizingHandler::~MovementResizingHandler() = default;

misc::CursorShape MovementResizingHandler::cursorShape() const
{
    // While an operation runs its cursor stays, also after the leave that the mouse manager sends before every
    // routed move has cleared the hover state.
    Portion const portion = m_operation != Portion::Outside ? m_operation : m_hovered.load();
    return video::mouse::cursorShapeAtPortion(portion);
}

void MovementResizingHandler::mouseLeaveEvent()
{
    m_hovered = Portion::Outside;
    if (!m_buttonDown)
        m_operation = Portion::Outside;
}

bool MovementResizingHandler::mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier>)
{
    if (m_operation == Portion::Outside)
        recalculateHoveredState(point);
    if (!hasViewRect())
        return false;
    if (m_operation != Portion::Outside) {
        RectPosition const now = m_model->getLowerThirdPosition();
        // Nothing on air (or a degenerate rectangle): there is no ratio to keep.
        if (now.width > 0 && now.height > 0)
            m_model->setLowerThirdPosition(resized(now, point));
        return true;
    }
    return m_hovered != Portion::Outside;
}

bool MovementResizingHandler::mouseLeftButtonPressEvent(QPointF const& point)
{
    m_operation = Portion::Outside;
    m_buttonDown = true;
    if (!hasViewRect())
        return false;
    Portion const hovered = m_hovered;
    if (hovered == Portion::Outside)
        return false;
    m_operation = hovered;
    if (hovered == Portion::Inside) {
        RectPosition const now = m_model->getLowerThirdPosition();
        m_grabOffset = point - QPointF(now.x, now.y);
    }
    return true;
}

void MovementResizingHandler::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    m_operation = Portion::Outside;
    m_buttonDown = false;
    m_grabOffset = QPointF();
    recalculateHoveredState(point);
}

void MovementResizingHandler::setLowerThirdViewRect(QRectF const& rect)
{
    misc::WriteLocker locker(m_lock);
    if (!sameRect(rect, m_viewRect))
        m_viewRect = rect;
}

void MovementResizingHandler::clear()
{
    misc::WriteLocker locker(m_lock);
    m_viewRect = QRectF();
    m_hovered = Portion::Outside;
    // A drag in progress goes on where it was grabbed: without its offset the title would jump to the pointer.
    if (!m_buttonDown) {
        m_operation = Portion::Outside;
        m_grabOffset = QPointF();
    }
}

bool MovementResizingHandler::isFocused() const
{
    misc::ReadLocker locker(m_lock);
    return m_hovered != Portion::Outside;
}

bool MovementResizingHandler::isHovered() const
{
    return m_hovered != Portion::Outside;
}

void MovementResizingHandler::setSelect(bool selected)
{
    m_selected = selected && isFocused();
}

bool MovementResizingHandler::isSelected() const
{
    return m_selected;
}

void MovementResizingHandler::recalculateHoveredState(QPointF const& p)
{
    misc::WriteLocker locker(m_lock);
    m_hovered = Portion::Outside;
    QRectF const r = m_viewRect;
    if (isEmptyRect(r))
        return;
    QRectF const inner = r.adjusted(gripBand, gripBand, -gripBand, -gripBand);
    if (inner.contains(p)) {
        m_hovered = Portion::Inside;
        return;
    }
    if (!r.contains(p))
        return;
    bool const nearLeft = std::abs(p.x() - r.x()) <= gripBand;
    bool const nearRight = std::abs(r.x() + r.width() - p.x()) <= gripBand;
    bool const nearTop = std::abs(p.y() - r.y()) <= gripBand;
    bool const nearBottom = std::abs(r.y() + r.height() - p.y()) <= gripBand;
    Portion portion = Portion::Outside;
    if (nearLeft)
        portion = nearTop ? Portion::TopLeft : nearBottom ? Portion::BottomLeft : Portion::Left;
    else if (nearRight)
        portion = nearTop ? Portion::TopRight : nearBottom ? Portion::BottomRight : Portion::Right;
    else if (nearTop)
        portion = Portion::Top;
    else if (nearBottom)
        portion = Portion::Bottom;
    m_hovered = portion;
}

bool MovementResizingHandler::hasViewRect() const
{
    misc::ReadLocker locker(m_lock);
    return !isEmptyRect(m_viewRect);
}

RectPosition MovementResizingHandler::resized(RectPosition const& now, QPointF const& p) const
{
    double const x = now.x;
    double const bottom = now.y;
    double const w = now.width;
    double const h = now.height;
    double const top = bottom - h;
    double const right = x + w;
    double const ratio = w / h;

    // Every width below is the smallest of what the pointer asks for and what the frame's borders allow, so that
    // a pointer far outside the frame cannot push another side of the title out of it.
    switch (m_operation) {
    case Portion::Inside: {
        double const nx = p.x() - m_grabOffset.x();
        double const ny = p.y() - m_grabOffset.y();
        double const newX = nx + w > 1 ? 1 - w : std::max(0.0, nx);
        double const newBottom = ny > 1 ? 1 : std::max(h, ny);
        return {newX, newBottom, w, h};
    }
    case Portion::Left:
    case Portion::BottomLeft: {
        // The right and the top stay.
        double width = std::min({right - p.x(), right, (1 - top) * ratio});
        if (width < minimumWidth)
            width = minimumWidth;
        return {right - width, top + width / ratio, width, width / ratio};
    }
    case Portion::Right:
    case Portion::BottomRight: {
        // The left and the top stay.
        double const width = std::max(minimumWidth, std::min({p.x() - x, 1 - x, (1 - top) * ratio}));
        return {x, top + width / ratio, width, width / ratio};
    }
    case Portion::Top: {
        // The left and the bottom stay.
        double const width = std::max(minimumWidth, std::min({(bottom - p.y()) * ratio, 1 - x, bottom * ratio}));
        return {x, bottom, width, width / ratio};
    }
    case Portion::Bottom: {
        // The left and the top stay.
        double const width = std::max(minimumWidth, std::min({(p.y() - top) * ratio, 1 - x, (1 - top) * ratio}));
        return {x, top + width / ratio, width, width / ratio};
    }
    case Portion::TopLeft: {
        // The right and the bottom stay.
        double const width = std::max(minimumWidth, std::min({right - p.x(), bottom * ratio, right}));
        return {right - width, bottom, width, width / ratio};
    }
    case Portion::TopRight: {
        // The left and the bottom stay.
        double const width = std::max(minimumWidth, std::min({p.x() - x, 1 - x, bottom * ratio}));
        return {x, bottom, width, width / ratio};
    }
    default:
        break;
    }
    return now;
}

} // namespace core::video::lower_third
