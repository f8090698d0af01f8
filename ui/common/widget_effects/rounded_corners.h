#pragma once

#include <QGraphicsEffect>

namespace ui::common::widget_effects {

// Clips the widget it is set on to a rounded rectangle: dialogs and panels keep square children and still show
// rounded corners.
class RoundedCorners : public QGraphicsEffect
{
    Q_OBJECT

public:
    RoundedCorners();

    // Repaints only when a radius changes.
    void setRadii(double xRadius, double yRadius);
    double xRadius() const;
    double yRadius() const;

protected:
    void draw(QPainter* painter) override;

private:
    double m_xRadius;
    double m_yRadius;
};

} // namespace ui::common::widget_effects
