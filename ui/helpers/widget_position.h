#pragma once

class QPoint;
class QRect;
class QString;

namespace ui::common {
struct DialogWidgetIndents;
}

namespace ui::helpers {

// The top-left at which a widget of the rectangle's size is placed in the area by the indents. An indent is
// measured from 0 (the area's own left or top edge when the area starts there), and a widget that an indent would
// push past the far edge is put against that edge instead; a centred widget is centred on the area's own
// coordinates.
QPoint positionForWidget(ui::common::DialogWidgetIndents const& indents, QRect const& widget, QRect const& area);

// The indents written in a text such as a page address's query: "left=" (else "right=") and "top=" (else
// "bottom="), each followed by digits; a key without digits after it gives 0, a key not present stays unset.
ui::common::DialogWidgetIndents parsePositionfromUrl(QString const& text);

} // namespace ui::helpers
