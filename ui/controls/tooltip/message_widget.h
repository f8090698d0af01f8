#pragma once

namespace ui::controls {
class PlainText;
}

namespace ui::controls::tooltip {

// The text widget a tooltip balloon shows: small white text with room around it. Without a parent; the caller owns
// it and sets the text.
ui::controls::PlainText* createMessageWidget();

} // namespace ui::controls::tooltip
