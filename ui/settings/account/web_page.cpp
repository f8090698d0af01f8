/*
 * Parses strictly, so a malformed address is refused rather than repaired; true means the address
 * was handed over, not that a page opened.
 */
#include "ui/settings/account/web_page.h"

#include <QDesktopServices>
#include <QUrl>

namespace ui::settings::view::account {

bool openWebPage(QString const& address)
{
    QUrl const url(address, QUrl::StrictMode);
    QString const scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    QDesktopServices::openUrl(url);
    return true;
}

} // namespace ui::settings::view::account
