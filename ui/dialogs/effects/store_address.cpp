/*
 * Derives the store's origin from the configured address and judges other addresses against it. An
 * unusable setting gives an invalid origin, which isOnOrigin matches with nothing, so callers need
 * no separate error path.
 */
#include "ui/dialogs/effects/store_address.h"

#include "libcore/misc/urls.h"
#include "ui/helpers/web_address.h"

#include <QHostAddress>
#include <QString>
#include <QUrlQuery>

namespace ui::dialogs::effects {

namespace {

bool isLoopbackHost(QString const& host)
{
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress const address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QUrl storeOrigin()
{
    QUrl const start(core::misc::urls::effectStore(), QUrl::StrictMode);
    if (!start.isValid() || start.host().isEmpty())
        return {};
    QString const scheme = start.scheme().toLower();
    bool const accepted =
        scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(start.host()));
    if (!accepted)
        return {};
    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(start.host());
    // A missing port stays -1 here; isOnOrigin fills in the scheme's default when it compares.
    origin.setPort(start.port());
    return origin;
}

QUrl storeStartPage()
{
    QUrl origin = storeOrigin();
    if (!origin.isValid())
        return {};
    origin.setPath(QStringLiteral("/effects/store/"));
    origin.setQuery(QStringLiteral("os=mac"));
    return origin;
}

bool isOnOrigin(QUrl const& url, QUrl const& origin)
{
    // An address carrying a user name or password is refused even if its host matches.
    if (!url.isValid() || !origin.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    // QUrl keeps scheme and host lower-cased.
    QString const scheme = url.scheme();
    return scheme == origin.scheme() && ui::helpers::webDefaultPort(scheme) > 0 && url.host() == origin.host() &&
           url.port(ui::helpers::webDefaultPort(scheme)) == origin.port(ui::helpers::webDefaultPort(origin.scheme()));
}

QString originText(QUrl const& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

std::optional<int> downloadIndex(QUrl const& url)
{
    QUrlQuery const query(url);
    if (!query.hasQueryItem(QStringLiteral("i")))
        return std::nullopt;
    bool parsed = false;
    // "i=12" gives 12, while "i=12a" and an empty value give no index.
    int const index = query.queryItemValue(QStringLiteral("i")).toInt(&parsed, 10);
    if (!parsed)
        return std::nullopt;
    return index;
}

} // namespace ui::dialogs::effects
