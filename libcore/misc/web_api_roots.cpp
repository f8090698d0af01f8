/*
 * Builds the web API addresses as a chain: the configured site is read and checked, then each root
 * appends its part to the one before. No root is cached, so a changed setting shows in the next
 * call. An empty string stands for a missing or refused site and passes through every step.
 */
#include "libcore/misc/web_api_roots.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"

#include <QTextStream>
#include <QUrl>

namespace core::urls {

namespace {

QString webSite()
{
    QString const configured = settings::globalSettings()->general()->site(settings::General::Site::WebSite);
    QString const accepted = acceptedWebSite(configured);
    if (accepted.isEmpty() && !configured.trimmed().isEmpty()) {
        // Keeps the last refused text, so that repeated calls log it once.
        static QString warnedAbout;
        if (warnedAbout != configured) {
            warnedAbout = configured;
            VZ_LOG(P7::Warning, vz::log::Channel::WebApi)
                << "The web site " << configured
                << " is not used: it must be an https address (http only to this machine)";
        }
    }
    return accepted;
}

QString below(QString const& root, char const* path)
{
    // Without this check an empty root would become a bare "/api".
    return root.isEmpty() ? QString() : root + QLatin1String(path);
}

} // namespace

bool isSafeServiceAddress(QUrl const& url, QLatin1String secureScheme, QLatin1String plainScheme)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    QString const scheme = url.scheme().toLower();
    if (scheme == secureScheme)
        return true;
    if (scheme != plainScheme)
        return false;
    QString const host = url.host().toLower();
    // QUrl gives an IPv6 host without its brackets, so "[::1]" in an address matches "::1".
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost");
}

QString acceptedWebSite(QString const& address)
{
    QString site = address.trimmed();
    // The appended paths begin with "/", so "site//" is cut to "site".
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    if (site.isEmpty())
        return QString();
    QUrl const url(site, QUrl::StrictMode);
    // An address carrying a user name or password is refused as well, even with https.
    if (!url.userInfo().isEmpty() || !isSafeServiceAddress(url, QLatin1String("https"), QLatin1String("http")))
        return QString();
    return site;
}

QString webAPI()
{
    return below(webSite(), "/api");
}

QString webAPI2()
{
    return below(webAPI(), "/2");
}

QString webAPI2Contacts()
{
    return below(webAPI2(), "/contacts/");
}

QString webAPI2Messaging()
{
    return below(webAPI2(), "/messages/");
}

} // namespace core::urls
