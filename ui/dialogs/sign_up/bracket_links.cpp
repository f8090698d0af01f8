#include "ui/dialogs/sign_up/bracket_links.h"

namespace ui::dialogs::sign_up {

QString withBracketLink(QString const& text, QString const& address, QColor const& color)
{
    int const open = text.indexOf(QLatin1Char('['));
    if (open < 0)
        return text;
    int const close = text.indexOf(QLatin1Char(']'), open);
    if (close < 0)
        return text;
    QString const words = text.mid(open + 1, close - open - 1);
    QString const anchor = QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>")
                               .arg(address.toHtmlEscaped(), color.name(), words);
    QString linked = text;
    linked.replace(open, close - open + 1, anchor);
    return linked;
}

} // namespace ui::dialogs::sign_up
