/*
 * Each setter that signals stores the value before it emits, so a directly connected slot already
 * reads the new value, and setting that value again from the slot ends at the equality check.
 */
#include "ui/desktop/drawing/tool_settings.h"

#include "ui/common/types/dpi.h"
#include "ui/fonts.h"

namespace ui::desktop::drawing {

// Scaled once, here: a later DPI change leaves the stored weight as it is.
ToolSettings::ToolSettings() : m_weight(double(common::types::DPIY(10))), m_font(fonts::regular(12))
{
    m_font.setStyleName(QStringLiteral("Regular"));
}

ToolSettings::~ToolSettings() = default;

void ToolSettings::setTool(Tool tool)
{
    if (m_tool == tool)
        return;
    m_tool = tool;
    emit toolChanged();
}

void ToolSettings::setWeight(double weight)
{
    // Not-a-number is unequal to everything, itself included, and so always a change.
    if (m_weight == weight)
        return;
    m_weight = weight;
    emit weightChanged();
}

void ToolSettings::setColor(QColor const& color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
}

void ToolSettings::setFont(QFont const& font)
{
    if (m_font == font)
        return;
    m_font = font;
    emit fontChanged();
}

void ToolSettings::setStamp(core::video::paint::StampSettings const& stamp)
{
    m_stamp = stamp;
}

} // namespace ui::desktop::drawing

#include "moc_tool_settings.cpp"
