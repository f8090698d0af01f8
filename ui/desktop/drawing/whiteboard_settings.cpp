/*
 * Limits the opacity and signals when the limited value changes.
 */
#include "ui/desktop/drawing/whiteboard_settings.h"

#include <algorithm>
#include <cmath>

namespace ui::desktop::drawing::whiteboard {

Settings::Settings() = default;

Settings::~Settings() = default;

void Settings::setOpacity(double opacity)
{
    double const held = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
    // Compares the limited value: 1.5 after 1.0 is held to 1.0 and emits nothing.
    if (held == m_opacity)
        return;
    m_opacity = held;
    emit opacityChanged();
}

} // namespace ui::desktop::drawing::whiteboard

#include "moc_whiteboard_settings.cpp"
