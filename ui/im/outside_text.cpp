/*
 * Marks and shortens text from outside for display.
 */
#include "ui/im/outside_text.h"

namespace ui::im {

QString isolatedText(QString const& text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

QString cutText(QString const& text, int kept)
{
    if (text.size() <= kept)
        return text;
    int cut = kept;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    // The ellipsis comes on top of kept: "abcdef" with 3 gives four characters.
    return text.left(cut) + QChar(0x2026);
}

} // namespace ui::im
