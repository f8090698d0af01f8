/*
 * Renders the source widget into a pixmap, draws it through a rounded path and then strokes the
 * same path as the frame. The setters store a value and request a repaint. boundingRectFor() and
 * draw() both derive their geometry from the type and the thickness, so a change to one must be
 * matched in the other.
 */
#include "ui/common/widget_effects/border.h"

#include "ui/common/types/dpi.h"
#include "ui/helpers/painting/rounded_rect.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace ui::common::widget_effects {

// The other corners copy m_topLeft, which works because it is declared before them in the class.
Border::Border()
    : m_topLeft(static_cast<double>(2_dpx)), m_topRight(m_topLeft), m_bottomRight(m_topLeft), m_bottomLeft(m_topLeft),
      m_color(255, 255, 255)
{
    m_color.setAlphaF(0.3);
}

void Border::setType(Type type)
{
    m_type = type;
    update();
}

void Border::setCornerRadius(double radius)
{
    setCornerRadius(radius, radius, radius, radius);
}

void Border::setCornerRadius(double topLeft, double topRight, double bottomRight, double bottomLeft)
{
    m_topLeft = topLeft;
    m_topRight = topRight;
    m_bottomRight = bottomRight;
    m_bottomLeft = bottomLeft;
    update();
}

void Border::setColor(QColor color)
{
    m_color = color;
    update();
}

void Border::setThickness(double thickness)
{
    m_thickness = thickness;
    update();
}

void Border::setClipContent(bool clip)
{
    m_clipContent = clip;
    update();
}

QRectF Border::boundingRectFor(QRectF const& rect) const
{
    switch (m_type) {
    case Inner:
        return rect;
    case Middle: {
        double const half = m_thickness / 2;
        // Half of a centred stroke lies outside the widget: a thickness of 4 needs 2 more on each
        // side, while the outer border needs the full 4.
        return rect.adjusted(-half, -half, half, half);
    }
    default:
        return rect.adjusted(-m_thickness, -m_thickness, m_thickness, m_thickness);
    }
}

void Border::draw(QPainter* painter)
{
    bool const invisible = m_color.alpha() == 0 || m_thickness == 0;
    // With clipping on, even an invisible border takes the long way below, since the corners still
    // have to be cut.
    if (invisible && !m_clipContent) {
        drawSource(painter);
        return;
    }

    // The stroke is centred on the path: moving the path by half the thickness puts it inside or outside.
    QRectF rect = sourceBoundingRect(Qt::LogicalCoordinates);
    // With a thickness of 4, the outer path lies 2 outside the widget and its stroke covers 0 to 4
    // outside, just what boundingRectFor() reserves. The inner one covers 0 to 4 inside.
    double const half = m_thickness / 2;
    if (m_type == Inner)
        rect.adjust(half, half, -half, -half);
    else if (m_type != Middle)
        rect.adjust(-half, -half, half, half);
    QPainterPath const path = ui::helpers::roundedRect(rect, m_topLeft, m_topRight, m_bottomRight, m_bottomLeft);

    QPoint offset;
    QPixmap const pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);

    painter->setRenderHint(QPainter::Antialiasing, true);
    if (m_clipContent)
        painter->setClipPath(path, Qt::ReplaceClip);
    painter->drawPixmap(offset, pixmap);
    // Clipping ends before the stroke, or the path would cut off the stroke's outer half.
    painter->setClipping(false);

    // Qt strokes a pen of width 0 as a one-pixel hairline: a border of no thickness draws no line at all.
    if (invisible)
        return;
    painter->setPen(QPen(QBrush(m_color), m_thickness, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
}

} // namespace ui::common::widget_effects

#include "moc_border.cpp"
