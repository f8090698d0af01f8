#include "libcore/misc/web_api_roots.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"

#include <QHostAddress>
#include <QTextStream>
#include <QUrl>

namespace core::urls {

namespace {

bool isLoopbackHost(QString const& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress const address(host);
    return !address.isNull() && address.isLoopback();
}

QString webSite()
{
    QString const configured = settings::globalSettings()->general()->site(settings::General::Site::WebSite);
    QString const accepted = acceptedWebSite(configured);
    if (accepted.isEmpty() && !configured.trimmed().isEmpty()) {
        static QString warnedAbout;
        if (warnedAbout != configured) {
            warnedAbout = configured;
            VZ_LOG(P7::Warning, "WebAPI") << "The web site " << configured
                                          << " is not used: it must be an https address (http only to this machine)";
        }
    }
    return accepted;
}

QString below(QString const& root, char const* path)
{
    return root.isEmpty() ? QString() : root + QLatin1String(path);
}

} // namespace

QString acceptedWebSite(QString const& address)
{
    QString site = address.trimmed();
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    if (site.isEmpty())
        return QString();
    QUrl const url(site, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return QString();
    QString const scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return site;
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host()))
        return site;
    return QString();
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
