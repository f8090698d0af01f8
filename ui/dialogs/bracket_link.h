#pragma once

#include <QString>

namespace ui::dialogs {

// The first "[...]" of a rich text (the first "[" and the first "]" at or after it) replaced, brackets and all, by a
// link to the address with the words between the brackets, in the colour (a "#rrggbb" name) and without underline.
// The address goes in percent-encoded and escaped for the attribute; the words are taken as they are, so the caller
// escapes a plain sentence first (toHtmlEscaped) and neither can add markup of its own. A text without such a pair
// comes back unchanged.
QString withBracketLink(QString const& richText, QString const& address, QString const& colorName);

} // namespace ui::dialogs
