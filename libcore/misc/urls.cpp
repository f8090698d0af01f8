#include "libcore/misc/urls.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/misc/build_values.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/language/language.h"
#include "libcore/misc/version.h"

#include <QByteArray>
#include <QStringList>

namespace core::misc::urls {

namespace {

QString const kNewVersionPage = QStringLiteral("/get_latestversion_mac.php");
QString const kNewVersionQuery = QStringLiteral("whatsnew=yes&v=&l=&p=&pi=&uid=&appname=");
QString const kCommonQuery = QStringLiteral("v=&l=&p=&uid=&appname=");

// A host without the trailing separators, so that every path can start with its own "/".
QString withoutTrailingSlash(QString host)
{
    while (host.endsWith(QLatin1Char('/'))) {
        host.chop(1);
    }
    return host;
}

QString downloadSite()
{
    return withoutTrailingSlash(QStringLiteral(VZ_DOWNLOAD_SITE_URL));
}

QString uploadSite()
{
    return withoutTrailingSlash(QStringLiteral(VZ_UPLOAD_SITE_URL));
}

QString helpCentre()
{
    return withoutTrailingSlash(QStringLiteral(VZ_HELP_CENTRE_URL));
}

// Every byte outside the unreserved set is percent-encoded, so no value can end its argument or start another.
QString formValue(QString const& value)
{
    return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}

// The value the program gives an argument; null for an argument it does not know.
QString knownValue(QString const& name)
{
    if (name == QLatin1String("v")) {
        return core::misc::applicationVersion();
    }
    if (name == QLatin1String("l")) {
        // The user's choice of language lives in the settings store; until it is read the interface speaks its
        // default language.
        return core::misc::language::code(core::misc::language::intToType(-1));
    }
    if (name == QLatin1String("p")) {
        return core::misc::partnerId();
    }
    if (name == QLatin1String("appname")) {
        return QString::fromStdWString(core::feature::manager()->appNameSystem());
    }
    return QString();
}

} // namespace

QString processLinkArguments(QString const& link)
{
    int const queryStart = link.indexOf(QLatin1Char('?'));
    if (queryStart < 0) {
        return link;
    }
    int fragmentStart = link.indexOf(QLatin1Char('#'), queryStart);
    if (fragmentStart < 0) {
        fragmentStart = link.size();
    }
    QStringList arguments = link.mid(queryStart + 1, fragmentStart - queryStart - 1).split(QLatin1Char('&'));
    for (QString& argument : arguments) {
        // Only "name=" is filled: an argument that already has a value, or has no "=", is left alone.
        if (!argument.endsWith(QLatin1Char('=')) || argument.count(QLatin1Char('=')) != 1) {
            continue;
        }
        QString const value = knownValue(argument.left(argument.size() - 1));
        if (!value.isEmpty()) {
            argument += formValue(value);
        }
    }
    return link.left(queryStart + 1) + arguments.join(QLatin1Char('&')) + link.mid(fragmentStart);
}

QString newVersionDescription(QString const& updateHost)
{
    QString const host = withoutTrailingSlash(updateHost.trimmed());
    if (host.isEmpty()) {
        return QString();
    }
    return processLinkArguments(host + kNewVersionPage + QLatin1Char('?') + kNewVersionQuery);
}

QString effectCatalogUrl()
{
    static QString const link = downloadSite() + QStringLiteral("/effects/catalog/?cat_id=%1");
    return link;
}

QString topDownloadableEffectsUrl()
{
    static QString const link = downloadSite() + QStringLiteral("/effects/top_downloadable/");
    return link;
}

QString createNewLowerThirdEffect()
{
    // The template is fixed, the arguments are not: the interface language can change while the program runs.
    static QString const link = uploadSite() + QStringLiteral("/effects/create?") + kCommonQuery;
    return processLinkArguments(link);
}

QString presentationHelpPage()
{
    static QString const link = helpCentre() + QStringLiteral("/knowledge-base/powerpoint/#troubleshooting/");
    return link;
}

} // namespace core::misc::urls
