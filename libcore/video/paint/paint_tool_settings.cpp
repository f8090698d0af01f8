#include "libcore/video/paint/paint_tool_settings.h"

namespace core::video::paint {

PaintToolSettings::PaintToolSettings(mouse::IMouseManager* mouseManager) : m_mouseManager(mouseManager) {}

PaintToolSettings::~PaintToolSettings() = default;

void PaintToolSettings::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    setValue(QStringLiteral("enabled"), enabled);
    emit enabledChanged(enabled);
}

bool PaintToolSettings::isEnabled() const
{
    return m_enabled;
}

void PaintToolSettings::setWeight(float weight)
{
    weight = qMax(1.0f, weight);
    if (m_weight == weight)
        return;
    m_weight = weight;
    setValue(QStringLiteral("weight"), weight);
    emit weightChanged(weight);
}

float PaintToolSettings::weight() const
{
    return m_weight;
}

void PaintToolSettings::setColor(QColor const& color)
{
    if (m_color == color)
        return;
    m_color = color;
    setValue(QStringLiteral("color"), color);
    emit colorChanged(color);
}

QColor PaintToolSettings::color() const
{
    return m_color;
}

void PaintToolSettings::loadFromSettings()
{
    m_enabled = getValue(QStringLiteral("enabled"), false).toBool();
    m_weight = qMax(1.0f, getValue(QStringLiteral("weight"), 5.0f).toFloat());
    m_color = getValue(QStringLiteral("color"), QColor(Qt::red)).value<QColor>();
}

bool PaintToolSettings::saveToSettings(bool full)
{
    if (!full)
        return true;
    return setValue(QStringLiteral("enabled"), m_enabled) && setValue(QStringLiteral("weight"), m_weight) &&
           setValue(QStringLiteral("color"), m_color);
}

} // namespace core::video::paint
