#pragma once

#include <QGraphicsEffect>

#include <memory>

namespace ui::helpers {
class ShadowBox;
}

namespace ui::common::widget_effects {

// A soft drop shadow round the widget it is set on; the widget itself is drawn unchanged on top.
class Shadow : public QGraphicsEffect
{
    Q_OBJECT

public:
    Shadow();
    ~Shadow() override;

    QRectF boundingRectFor(QRectF const& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    std::unique_ptr<ui::helpers::ShadowBox> m_box;
};

} // namespace ui::common::widget_effects
