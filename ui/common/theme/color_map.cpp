/*
 * Holds a replaceable colour table whose contents are swapped before the signal goes out, so a
 * slot that looks up a colour during `changed` already gets the new one.
 */
#include "ui/common/theme/color_map.h"

namespace ui::common::theme {

ColorMap::ColorMap(QMap<QString, QColor> const& colors) : m_colors(colors) {}

ColorMap::~ColorMap() = default;

void ColorMap::changeColors(QMap<QString, QColor> const& colors)
{
    m_colors = colors;
    emit changed();
}

QColor ColorMap::operator[](QString const& key) const
{
    return m_colors.value(key);
}

bool ColorMap::contains(QString const& key) const
{
    return m_colors.contains(key);
}

} // namespace ui::common::theme

#include "moc_color_map.cpp"
