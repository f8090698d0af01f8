#pragma once

#include <QColor>
#include <QGraphicsEffect>

namespace ui::common::widget_effects {

// Draws a rounded outline round the widget it is set on and, unless told otherwise, clips the widget's rendering
// to that outline, so that square buttons, panels and swatches get rounded, framed edges without a paint code of
// their own.
class Border : public QGraphicsEffect
{
    Q_OBJECT

public:
    // Where the stroke lies relative to the widget's rectangle. Any value other than Inner and Middle is taken as
    // Outer.
    // A fixed underlying type, so that any number a caller casts to it is a value (drawn as the outer border).
    enum Type : int
    {
        Inner = 0,
        Middle = 1,
        Outer = 2,
    };

    Border();

    void setType(Type type);
    void setCornerRadius(double radius);
    void setCornerRadius(double topLeft, double topRight, double bottomRight, double bottomLeft);
    void setColor(QColor color);
    void setThickness(double thickness);
    void setClipContent(bool clip);

    QRectF boundingRectFor(QRectF const& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    Type m_type = Middle;
    double m_topLeft;
    double m_topRight;
    double m_bottomRight;
    double m_bottomLeft;
    double m_thickness = 0.5;
    QColor m_color;
    bool m_clipContent = true;
};

} // namespace ui::common::widget_effects
