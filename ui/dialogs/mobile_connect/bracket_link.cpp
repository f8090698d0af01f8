#include "ui/dialogs/mobile_connect/bracket_link.h"

#include <QUrl>

namespace ui::dialogs::mobile_connect {

QString bracketLinkText(QString const& sentence, QString const& address, QString const& colorName)
{
    int const open = sentence.indexOf(QLatin1Char('['));
    int const close = open < 0 ? -1 : sentence.indexOf(QLatin1Char(']'), open);
    if (close < 0)
        return sentence.toHtmlEscaped();
    QString const target = QString::fromLatin1(QUrl(address, QUrl::TolerantMode).toEncoded(QUrl::FullyEncoded));
    QString const anchor = QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>")
                               .arg(target.toHtmlEscaped(), colorName.toHtmlEscaped(),
                                    sentence.mid(open + 1, close - open - 1).toHtmlEscaped());
    return sentence.left(open).toHtmlEscaped() + anchor + sentence.mid(close + 1).toHtmlEscaped();
}

} // namespace ui::dialogs::mobile_connect
