#pragma once

#include <QString>

namespace ui::im {

// A name or other outside text to put into a sentence or a label of its own: wrapped in the Unicode isolate
// marks FIRST STRONG ISOLATE (U+2068) and POP DIRECTIONAL ISOLATE (U+2069), so that its direction is found from
// its own first strong letter and whatever bidirectional controls it carries (an unclosed right-to-left override,
// say) end with it instead of reordering the text around it.
QString isolatedText(QString const& text);

// The text when it has at most `kept` UTF-16 code units; otherwise its first `kept` (one fewer where that would
// part the two halves of a character outside the basic plane) followed by an ellipsis.
QString cutText(QString const& text, int kept);

} // namespace ui::im
