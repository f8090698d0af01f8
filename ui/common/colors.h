#pragma once

class QColor;

namespace ui::common::colors {

// The fixed colour of widget titles, whatever the theme.
QColor widgetTitleColor();

} // namespace ui::common::colors
