/*
 * Holds corner radii and border thicknesses and paints up to three areas from them: the corners
 * outside the rounding, the inside and the frame. The order matters, since the fill covers the
 * whole rounded shape and the frame is then laid over its edge.
 */
#include "ui/common/rounded_frame.h"

#include "ui/common/types/dpi.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace ui::common {

RoundedFrame::RoundedFrame() : m_xRadius(4_dpx), m_yRadius(4_dpy), m_hThickness(1_dpx), m_vThickness(1_dpy) {}

void RoundedFrame::setRadii(double x, double y)
{
    m_xRadius = x;
    m_yRadius = y;
}

void RoundedFrame::setBorderThickness(double horizontal, double vertical)
{
    m_hThickness = horizontal;
    m_vThickness = vertical;
}

double RoundedFrame::xRadius() const
{
    return m_xRadius;
}

double RoundedFrame::yRadius() const
{
    return m_yRadius;
}

double RoundedFrame::hThickness() const
{
    return m_hThickness;
}

double RoundedFrame::vThickness() const
{
    return m_vThickness;
}

void RoundedFrame::draw(QPainter& painter, QRectF const& rect, QColor const& frame, QColor const& fill,
                        QColor const& outside) const
{
    if (outside.alpha() > 0) {
        // The rectangle and the rounded outline, odd-even: the four corner pieces outside the rounding.
        QPainterPath corners;
        corners.addRect(rect);
        corners.addRoundedRect(rect, m_xRadius, m_yRadius, Qt::AbsoluteSize);
        painter.fillPath(corners, outside);
    }
    QPainterPath path;
    path.addRoundedRect(rect, m_xRadius, m_yRadius, Qt::AbsoluteSize);
    if (fill.alpha() > 0)
        painter.fillPath(path, fill);
    // Added to the same path, whose default rule is odd-even, the smaller outline cuts out the
    // inside and only the ring is filled. A radius of 4 and a thickness of 1 give an inner radius
    // of 3, which keeps the frame evenly wide round the corners.
    path.addRoundedRect(rect.adjusted(m_hThickness, m_vThickness, -m_hThickness, -m_vThickness),
                        m_xRadius - m_hThickness, m_yRadius - m_vThickness, Qt::AbsoluteSize);
    painter.fillPath(path, frame);
}

} // namespace ui::common
