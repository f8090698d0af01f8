/*
 * Builds closed paths from straight edges and quarter-circle arcs, and paints them. The free
 * functions and RoundedRect::render share buildPath, which first shrinks the radii with fitPair
 * where two of them do not fit along an edge. RoundedRect keeps nothing derived from its settings,
 * so its setters may come in any order and render may be given a different rectangle each time.
 */
#include "ui/helpers/painting/rounded_rect.h"

#include "ui/helpers/dpi.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

namespace ui::helpers {

namespace {

// Scales both radii by the same factor when their sum exceeds the edge. Radii 30 and 10 on an edge
// of 20 give scale 0.5 and become 15 and 5. A pair that fits, two zeros included, stays as it is.
void fitPair(double& a, double& b, double length)
{
    double const sum = a + b;
    if (sum > length) {
        double const scale = length / sum;
        a *= scale;
        b *= scale;
    }
}

QPainterPath buildPath(QRectF const& rect, double topLeft, double topRight, double bottomRight, double bottomLeft,
                       Qt::FillRule fillRule)
{
    double const x = rect.x();
    double const y = rect.y();
    double const w = rect.width();
    double const h = rect.height();

    // Each edge is fitted with the radii the edges before it left.
    fitPair(topLeft, topRight, w);
    // For radii of 0 or more a fit can only shrink them, so an edge fitted earlier still fits
    // after the later calls.
    fitPair(bottomRight, bottomLeft, w);
    fitPair(topLeft, bottomLeft, h);
    fitPair(topRight, bottomRight, h);

    QPainterPath path;
    path.setFillRule(fillRule);
    path.moveTo(x + topLeft, y);
    // Qt measures arc angles in degrees counter-clockwise from three o'clock: this arc runs from
    // the top (90) to the left (180), and the path goes on down the left edge. Each arc's box is
    // twice its radius wide; a radius of 0 leaves a square corner.
    path.arcTo(QRectF(x, y, 2 * topLeft, 2 * topLeft), 90, 90);
    path.lineTo(x, y + h - bottomLeft);
    path.arcTo(QRectF(x, y + h - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 180, 90);
    path.lineTo(x + w - bottomRight, y + h);
    path.arcTo(QRectF(x + w - 2 * bottomRight, y + h - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight), -90, 90);
    path.lineTo(x + w, y + topRight);
    path.arcTo(QRectF(x + w - 2 * topRight, y, 2 * topRight, 2 * topRight), 0, 90);
    // Adds what is left of the top edge, from the top-right arc back to the start.
    path.closeSubpath();
    return path;
}

} // namespace

QPainterPath roundedRect(QRectF const& rect, double topLeft, double topRight, double bottomRight, double bottomLeft)
{
    return buildPath(rect, topLeft, topRight, bottomRight, bottomLeft, Qt::WindingFill);
}

QPainterPath leftRoundedRect(QRectF const& rect, double radius)
{
    // The radii go clockwise from the top left, so the left side has the first and the last.
    return roundedRect(rect, radius, 0, 0, radius);
}

QPainterPath rightRoundedRect(QRectF const& rect, double radius)
{
    return roundedRect(rect, 0, radius, radius, 0);
}

QPainterPath topRoundedRect(QRectF const& rect, double radius)
{
    return roundedRect(rect, radius, radius, 0, 0);
}

QPainterPath bottomRoundedRect(QRectF const& rect, double radius)
{
    return roundedRect(rect, 0, 0, radius, radius);
}

// The default width is worked out once, at construction.
RoundedRect::RoundedRect() : m_borderWidth(considerDpiX(1.0)) {}

void RoundedRect::setCornerRadiuses(double topLeft, double topRight, double bottomRight, double bottomLeft)
{
    m_topLeft = topLeft;
    m_topRight = topRight;
    m_bottomRight = bottomRight;
    m_bottomLeft = bottomLeft;
}

void RoundedRect::getCornerRadiuses(double* topLeft, double* topRight, double* bottomRight, double* bottomLeft) const
{
    if (topLeft)
        *topLeft = m_topLeft;
    if (topRight)
        *topRight = m_topRight;
    if (bottomRight)
        *bottomRight = m_bottomRight;
    if (bottomLeft)
        *bottomLeft = m_bottomLeft;
}

void RoundedRect::setBorderColor(QColor const& color)
{
    m_borderColor = color;
}

QColor RoundedRect::borderColor() const
{
    return m_borderColor;
}

void RoundedRect::setBorderWidth(double width)
{
    m_borderWidth = width;
}

double RoundedRect::borderWidth() const
{
    return m_borderWidth;
}

void RoundedRect::setBackgroundColor(QColor const& color)
{
    m_backgroundColor = color;
}

QColor RoundedRect::backgroundColor() const
{
    return m_backgroundColor;
}

void RoundedRect::render(QPainter* painter, QRectF const& rect) const
{
    if (!painter)
        return;
    QPainterPath path;
    if (rect.width() > 0 && rect.height() > 0)
        path = buildPath(rect, m_topLeft, m_topRight, m_bottomRight, m_bottomLeft, Qt::OddEvenFill);
    painter->save();
    // Qt centres a pen on the path, so a border of width 2 reaches 1 beyond the rectangle. Width 0
    // has to take the NoPen branch, because Qt draws a pen of width 0 as a one-pixel line.
    if (m_borderWidth > 0)
        painter->setPen(QPen(QBrush(m_borderColor, Qt::SolidPattern), m_borderWidth));
    else
        painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(m_backgroundColor, Qt::SolidPattern));
    painter->drawPath(path);
    painter->restore();
}

} // namespace ui::helpers
