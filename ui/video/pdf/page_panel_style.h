#pragma once

#include <QString>

class QWidget;

namespace ui::controls {
class IconedButton;
}

// What the page panels of documents and presentations share: their buttons' icons and look.
namespace ui::video::pdf {

QString const previousIcon = QStringLiteral(":images/video/layer/control/prev");
QString const nextIcon = QStringLiteral(":images/video/layer/control/next");
QString const playPauseIcon = QStringLiteral(":images/video/layer/control/play_pause");

// An icon button of a page panel: the icon over a rounded ground of the counter label's dark colour, lighter under
// the pointer. The icons are registered on the first call.
ui::controls::IconedButton* makePanelButton(QString const& icon, QWidget* parent);

} // namespace ui::video::pdf
