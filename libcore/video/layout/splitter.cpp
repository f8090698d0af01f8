/*
 * Keeps one divider coordinate within its bounds, tests points against it and paints it. The
 * constructor and later moves go through the same clamp, so hit tests and drawing see a bounded
 * position. Hit tests stay in box coordinates; only drawing scales to pixels.
 */
#include "libcore/video/layout/splitter.h"

#include <QColor>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include <algorithm>

namespace core::video::layout {

namespace {

// How far from the line, across it, a press still grabs the splitter.
constexpr double splitterGrabDistance = 0.02;

// Truncation toward zero, as the integer line of the view wants it.
int truncatedCoordinate(double value)
{
    return static_cast<int>(value);
}

} // namespace

Splitter::Splitter(Qt::Orientation orientation, double position, double minimum, double maximum)
    : m_orientation(orientation), m_position(minimum), m_minimum(minimum), m_maximum(maximum)
{
    setPosition(position);
}

Qt::Orientation Splitter::orientation() const
{
    return m_orientation;
}

double Splitter::minimum() const
{
    return m_minimum;
}

double Splitter::maximum() const
{
    return m_maximum;
}

double Splitter::position() const
{
    return m_position;
}

void Splitter::setPosition(double position)
{
    // Raising the upper bound keeps the range ordered for qBound: with bounds 0.6 and 0.4 every
    // position becomes 0.6.
    m_position = qBound(m_minimum, position, std::max(m_minimum, m_maximum));
}

bool Splitter::hitTest(QPointF const& point) const
{
    double const across = m_orientation == Qt::Horizontal ? point.y() : point.x();
    // The band scales with the view: 0.02 is 20 pixels either side when the view measures 1000
    // across the line.
    return m_position - splitterGrabDistance < across && across < m_position + splitterGrabDistance;
}

void Splitter::draw(QPainter* painter, QRectF const& view) const
{
    painter->save();
    painter->setPen(QPen(QColor(255, 255, 255, 64), 1));
    QLine line;
    if (m_orientation == Qt::Horizontal) {
        // The offset is added before truncation: position 0.5, height 405 and top 10 give 212.5,
        // so y is 212.
        int const y = truncatedCoordinate(m_position * view.height() + view.y());
        line = QLine(truncatedCoordinate(view.x()), y, truncatedCoordinate(view.x() + view.width()), y);
    } else {
        int const x = truncatedCoordinate(m_position * view.width() + view.x());
        line = QLine(x, truncatedCoordinate(view.y()), x, truncatedCoordinate(view.y() + view.height()));
    }
    painter->drawLines(&line, 1);
    painter->restore();
}

} // namespace core::video::layout
