#pragma once

#include <QColor>

class QPainter;
class QPainterPath;
class QRectF;

namespace ui::helpers {

// A closed path (winding fill) round the rectangle with a radius of its own at each corner. Two radii that do not
// fit along one edge together are scaled down in proportion, so that a small rectangle still gets a closed path.
QPainterPath roundedRect(QRectF const& rect, double topLeft, double topRight, double bottomRight, double bottomLeft);
// Only the corners of one side rounded.
QPainterPath leftRoundedRect(QRectF const& rect, double radius);
QPainterPath rightRoundedRect(QRectF const& rect, double radius);
QPainterPath topRoundedRect(QRectF const& rect, double radius);
QPainterPath bottomRoundedRect(QRectF const& rect, double radius);

// A filled rounded rectangle with an optional outline. The setters only store: each render builds its path anew.
class RoundedRect
{
public:
    RoundedRect();

    // Top-left, top-right, bottom-right, bottom-left.
    void setCornerRadiuses(double topLeft, double topRight, double bottomRight, double bottomLeft);
    void getCornerRadiuses(double* topLeft, double* topRight, double* bottomRight, double* bottomLeft) const;
    void setBorderColor(QColor const& color);
    QColor borderColor() const;
    // No outline at 0 or less; one point by default.
    void setBorderWidth(double width);
    double borderWidth() const;
    void setBackgroundColor(QColor const& color);
    QColor backgroundColor() const;

    // Nothing is drawn for a rectangle without area. The painter's pen and brush are left as they were.
    void render(QPainter* painter, QRectF const& rect) const;

private:
    double m_topLeft = 0.0;
    double m_topRight = 0.0;
    double m_bottomRight = 0.0;
    double m_bottomLeft = 0.0;
    double m_borderWidth;
    QColor m_borderColor;
    QColor m_backgroundColor;
};

} // namespace ui::helpers
