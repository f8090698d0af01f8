#pragma once

#include <QMargins>
#include <Qt>

#include <initializer_list>

class QHBoxLayout;
class QWidget;

namespace ui::tools::gallery {

// A row of the gallery's headers and forms: the widgets side by side, in order, with the alignment, margins and
// spacing given (pixels).
QHBoxLayout* makePanelRow(Qt::Alignment alignment, QMargins const& margins, int spacing,
                          std::initializer_list<QWidget*> widgets);

} // namespace ui::tools::gallery
