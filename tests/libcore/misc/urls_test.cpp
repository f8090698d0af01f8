#include "libcore/misc/urls.h"

#include "libcore/misc/identity.h"
#include "libcore/misc/version.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using core::misc::urls::createNewLowerThirdEffect;
using core::misc::urls::effectCatalogUrl;
using core::misc::urls::newVersionDescription;
using core::misc::urls::processLinkArguments;
using core::misc::urls::topDownloadableEffectsUrl;

QString const kArguments = QStringLiteral("?whatsnew=yes&v=0.1.0.1&l=en&p=%1&pi=&uid=&appname=Vezmora");

QString expectedArguments()
{
    return kArguments.arg(QString::fromLatin1(core::misc::partnerId().toUtf8().toPercentEncoding()));
}

TEST(NewVersionDescription, AddressesTheGivenUpdateHostWithTheProgramsArguments)
{
    ASSERT_EQ(core::misc::applicationVersion(), QStringLiteral("0.1.0.1"));
    QString const link = newVersionDescription(QStringLiteral("https://updates.example.test"));
    EXPECT_EQ(link, "https://updates.example.test/get_latestversion_mac.php" + expectedArguments());

    QUrl const url(link, QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << link.toStdString();
    QUrlQuery const query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("v")), core::misc::applicationVersion());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("p")), core::misc::partnerId());
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("pi")));
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("uid")));
}

TEST(NewVersionDescription, TrailingSlashesGoAndNoHostGivesNoLink)
{
    struct Case
    {
        QString host;
        QString site; // empty: no link at all
    } const cases[] = {
        {QStringLiteral("http://127.0.0.1:8123"), QStringLiteral("http://127.0.0.1:8123")},
        {QStringLiteral("http://127.0.0.1:8123/"), QStringLiteral("http://127.0.0.1:8123")},
        {QStringLiteral(" https://updates.example.test/base// "), QStringLiteral("https://updates.example.test/base")},
        // The program has no update host of its own to fall back on.
        {QString(), QString()},
        {QStringLiteral("  "), QString()},
        {QStringLiteral("//"), QString()},
    };
    // The variable that once named the update host is no fallback either.
    setenv("VEZMORA_UPDATE_SERVER", "http://127.0.0.1:8123", 1);
    for (Case const& c : cases) {
        QString const expected =
            c.site.isEmpty() ? QString() : c.site + QStringLiteral("/get_latestversion_mac.php") + expectedArguments();
        EXPECT_EQ(newVersionDescription(c.host), expected) << c.host.toStdString();
    }
    unsetenv("VEZMORA_UPDATE_SERVER");
}

TEST(NewVersionDescription, IsTheSameFromAnyThread)
{
    QString const host = QStringLiteral("http://127.0.0.1:8123");
    QString const expected = newVersionDescription(host);
    std::vector<QString> results(4);
    std::vector<std::thread> threads;
    for (QString& result : results) {
        threads.emplace_back([&result, &host] { result = newVersionDescription(host); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (QString const& result : results) {
        EXPECT_EQ(result, expected);
    }
}

TEST(ProcessLinkArguments, FillsOnlyTheKnownEmptyArguments)
{
    struct Case
    {
        QString link;
        QString processed;
    } const cases[] = {
        {QStringLiteral("https://h/p"), QStringLiteral("https://h/p")},
        {QStringLiteral("https://h/p?"), QStringLiteral("https://h/p?")},
        {QStringLiteral("https://h/p?v="), QStringLiteral("https://h/p?v=0.1.0.1")},
        // Values already given, unknown names and arguments without "=" stay as they are.
        {QStringLiteral("https://h/p?v=9&x=&appname&l=de"), QStringLiteral("https://h/p?v=9&x=&appname&l=de")},
        {QStringLiteral("https://h/p?l=&l=&v==&pi=&uid="), QStringLiteral("https://h/p?l=en&l=en&v==&pi=&uid=")},
        {QStringLiteral("https://h/p?appname=#v="), QStringLiteral("https://h/p?appname=Vezmora#v=")},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(processLinkArguments(c.link), c.processed) << c.link.toStdString();
    }
}

// The scheme and host of a link, as "https://host[:port]".
QString siteOf(QString const& link)
{
    return QUrl(link).adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

TEST(EffectLinks, CatalogueAndTopDownloadsAreStoredLinksOfTheDownloadSite)
{
    QString const catalogue = effectCatalogUrl();
    QString const site = siteOf(catalogue);
    ASSERT_TRUE(site.startsWith(QStringLiteral("http"))) << catalogue.toStdString();
    EXPECT_FALSE(QUrl(site).host().isEmpty()) << catalogue.toStdString();

    // The caller fills the catalogue number; the arguments of the installation are not added.
    EXPECT_EQ(catalogue, site + QStringLiteral("/effects/catalog/?cat_id=%1"));
    QUrl const filled(catalogue.arg(12), QUrl::StrictMode);
    ASSERT_TRUE(filled.isValid());
    EXPECT_EQ(QUrlQuery(filled).queryItemValue(QStringLiteral("cat_id")), QStringLiteral("12"));

    EXPECT_EQ(topDownloadableEffectsUrl(), site + QStringLiteral("/effects/top_downloadable/"));
    EXPECT_EQ(effectCatalogUrl(), catalogue);
}

TEST(EffectLinks, NewLowerThirdPageIsOnTheUploadSiteWithTheProgramsArguments)
{
    QString const link = createNewLowerThirdEffect();
    QString const site = siteOf(link);
    ASSERT_TRUE(site.startsWith(QStringLiteral("http"))) << link.toStdString();
    EXPECT_EQ(link, site + QStringLiteral("/effects/create?v=0.1.0.1&l=en&p=%1&uid=&appname=Vezmora")
                               .arg(QString::fromLatin1(core::misc::partnerId().toUtf8().toPercentEncoding())));
    EXPECT_TRUE(QUrl(link, QUrl::StrictMode).isValid()) << link.toStdString();
}

} // namespace
