/*
 * Leaves the shadow to a ShadowBox, which both tells how much room the effect needs and paints it
 * beneath the source.
 */
#include "ui/common/widget_effects/shadow.h"

#include "ui/common/types/dpi.h"
#include "ui/helpers/painting/shadow_box.h"

#include <QColor>
#include <QPainter>

namespace ui::common::widget_effects {

Shadow::Shadow() : m_box(std::make_unique<ui::helpers::ShadowBox>())
{
    m_box->setColor(QColor(0, 0, 0, 80));
    m_box->setBlurStrength(static_cast<int>(3_dpx));
    m_box->setCorners(static_cast<double>(4_dpx));
}

// Defined here because deleting the box needs the complete ShadowBox type, which the header just
// forward-declares.
Shadow::~Shadow() = default;

QRectF Shadow::boundingRectFor(QRectF const& rect) const
{
    return QRectF(m_box->calcShadowRect(rect.toRect()));
}

void Shadow::draw(QPainter* painter)
{
    // The shadow goes first so that the source covers its middle.
    m_box->drawShadow(painter, boundingRect().toRect());
    drawSource(painter);
}

} // namespace ui::common::widget_effects

#include "moc_shadow.cpp"
