#pragma once

#include <QString>

namespace ui::im {

// A name or other outside text to put into a sentence or a label of its own: wrapped in the Unicode isolate
// marks FIRST STRONG ISOLATE (U+2068) and POP DIRECTIONAL ISOLATE (U+2069), so that its direction is found from
// its own first strong letter and whatever bidirectional controls it carries (an unclosed right-to-left override,
// say) end with it instead of reordering the text around it.
QString isolatedText(QString const& text);

} // namespace ui::im
