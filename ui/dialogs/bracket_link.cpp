/*
 * Finds the bracket pair, builds an anchor around its words and puts that in place of the pair.
 */
#include "ui/dialogs/bracket_link.h"

#include <QUrl>

namespace ui::dialogs {

QString withBracketLink(QString const& richText, QString const& address, QString const& colorName)
{
    int const open = richText.indexOf(QLatin1Char('['));
    int const close = open < 0 ? -1 : richText.indexOf(QLatin1Char(']'), open);
    if (close < 0)
        return richText;
    QString const target = QString::fromLatin1(QUrl(address, QUrl::TolerantMode).toEncoded(QUrl::FullyEncoded));
    // One arg() call with three values fills the places in a single pass, so a "%20" inside the
    // target is not taken for a placeholder.
    QString const anchor =
        QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>")
            .arg(target.toHtmlEscaped(), colorName.toHtmlEscaped(), richText.mid(open + 1, close - open - 1));
    QString linked = richText;
    linked.replace(open, close - open + 1, anchor);
    return linked;
}

} // namespace ui::dialogs
