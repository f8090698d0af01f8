#pragma once

#include <QColor>
#include <QString>

namespace ui::dialogs::sign_up {

// The first "[...]" of a rich text (the first "[" and the first "]" at or after it) replaced, brackets and all, by
// a link to the address with the words between the brackets, in the colour and without underline. The address is
// escaped for the attribute; the words are taken as they are (the caller escaped the text). A text without such a
// pair comes back unchanged.
QString withBracketLink(QString const& text, QString const& address, QColor const& color);

} // namespace ui::dialogs::sign_up
