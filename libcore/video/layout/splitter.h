#pragma once

#include <Qt>

class QPainter;
class QPointF;
class QRectF;

namespace core::video::layout {

// One divider of a grid layout. A horizontal splitter is a line between two rows and its position is a y; a
// vertical one lies between two columns and its position is an x. Positions are normalised box coordinates and
// stay within the splitter's bounds.
class Splitter
{
public:
    // The position is bounded at once.
    Splitter(Qt::Orientation orientation, double position, double minimum, double maximum);

    Qt::Orientation orientation() const;
    double minimum() const;
    double maximum() const;

    double position() const;
    // A maximum below the minimum counts as the minimum.
    void setPosition(double position);

    // True for a point strictly closer than the grab distance to the line, across it.
    bool hitTest(QPointF const& point) const;

    // view is the pixel rectangle of the box frame in the painter. The painter's state is kept.
    void draw(QPainter* painter, QRectF const& view) const;

private:
    Qt::Orientation m_orientation;
    double m_position;
    double m_minimum;
    double m_maximum;
};

} // namespace core::video::layout
