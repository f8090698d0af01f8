#pragma once

#include <QSize>

class QPixmap;
class QString;

namespace ui::common {
class SvgIcon;
}

namespace ui::helpers {

// The icon in its present state drawn over a transparent pixmap filling it. A size under 1 in either direction
// takes the icon's recommended size. The forms taking a path load the icon with the current theme first.
QPixmap svgIconToPixmap(ui::common::SvgIcon& icon, QSize const& size);
QPixmap svgIconToPixmap(ui::common::SvgIcon& icon);
QPixmap svgIconToPixmap(QString const& path, QSize const& size);
QPixmap svgIconToPixmap(QString const& path);

} // namespace ui::helpers
