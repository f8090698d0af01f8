#pragma once

class QColor;

namespace ui::style6 {

// The light blue-grey ("#EDF6FA") of window headers, under which the base windows' title bars blend into their
// content. Built once, on the first call.
QColor const& getWindowHeaderColor();

} // namespace ui::style6
