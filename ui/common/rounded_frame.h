#pragma once

class QColor;
class QPainter;
class QRectF;

namespace ui::common {

// A rounded frame with its inside and the corners cut off outside it, each in a colour of its own. The radii and
// thicknesses are pixels; the defaults are 4 points of radius and 1 point of frame.
class RoundedFrame
{
public:
    RoundedFrame();

    void setRadii(double x, double y);
    // Horizontal: the frame's width on the left and right; vertical: on the top and bottom.
    void setBorderThickness(double horizontal, double vertical);
    double xRadius() const;
    double yRadius() const;
    double hThickness() const;
    double vThickness() const;

    // Transparent fill or outside colours are not drawn; the frame always is.
    void draw(QPainter& painter, QRectF const& rect, QColor const& frame, QColor const& fill,
              QColor const& outside) const;

private:
    double m_xRadius;
    double m_yRadius;
    double m_hThickness;
    double m_vThickness;
};

} // namespace ui::common
