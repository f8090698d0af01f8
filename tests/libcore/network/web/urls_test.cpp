/*
 * Checks the two link helpers: one builds the update link from a host and a fixed argument string,
 * the other fills empty arguments of a link it is given. The host tests run in a fixture that
 * clears the process-wide environment override before and after each test. Their expected links
 * come from one argument template.
 */
#include "libcore/network/web/urls.h"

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

using core::misc::urls::newVersionDescription;
using core::misc::urls::processLinkArguments;

QString const kArguments = QStringLiteral("?whatsnew=yes&v=0.1.0.1&l=en&p=%1&pi=&uid=&appname=Vezmora");

QString expectedArguments()
{
    // Percent-encoding leaves only ASCII, so the Latin-1 conversion loses nothing. A partner id
    // such as "a b" would appear as "a%20b" in the link.
    return kArguments.arg(QString::fromLatin1(core::misc::partnerId().toUtf8().toPercentEncoding()));
}

class NewVersionDescription : public ::testing::Test
{
protected:
    void SetUp() override { unsetenv("VEZMORA_UPDATE_SERVER"); }
    void TearDown() override { unsetenv("VEZMORA_UPDATE_SERVER"); }
};

TEST_F(NewVersionDescription, AddressesTheBuildsUpdateHostWithTheProgramsArguments)
{
    // The template holds this version as literal text, so with another version the comparisons
    // below would fail for a less obvious reason.
    ASSERT_EQ(core::misc::applicationVersion(), QStringLiteral("0.1.0.1"));
    QString const link = newVersionDescription();
    EXPECT_EQ(link, QStringLiteral(VZ_TEST_UPDATE_SERVER_URL "/get_latestversion_mac.php") + expectedArguments());

    QUrl const url(link, QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << link.toStdString();
    QUrlQuery const query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("v")), core::misc::applicationVersion());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("p")), core::misc::partnerId());
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("pi")));
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("uid")));
}

TEST_F(NewVersionDescription, TheEnvironmentOverridesTheHostWhenItIsSet)
{
    struct Case
    {
        char const* value;
        QString host;
    } const cases[] = {
        {"http://127.0.0.1:8123", QStringLiteral("http://127.0.0.1:8123")},
        {"http://127.0.0.1:8123/", QStringLiteral("http://127.0.0.1:8123")},
        {"https://updates.example.test/base//", QStringLiteral("https://updates.example.test/base")},
        // Set but empty counts as not set: the link is never empty.
        {"", QStringLiteral(VZ_TEST_UPDATE_SERVER_URL)},
    };
    // The variable changes within one process, so a host remembered from the first call would fail
    // the later cases. The third case shows that every trailing slash goes, not just one.
    for (Case const& c : cases) {
        setenv("VEZMORA_UPDATE_SERVER", c.value, 1);
        EXPECT_EQ(newVersionDescription(), c.host + QStringLiteral("/get_latestversion_mac.php") + expectedArguments())
            << c.value;
    }
}

TEST_F(NewVersionDescription, IsTheSameFromAnyThread)
{
    QString const expected = newVersionDescription();
    // Sized before the threads start: each thread keeps a reference to its own element, which a
    // growing vector would invalidate.
    std::vector<QString> results(4);
    std::vector<std::thread> threads;
    for (QString& result : results) {
        threads.emplace_back([&result] { result = newVersionDescription(); });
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
    // Both "l=" are filled although the name repeats. "v==" already holds the value "=", so it
    // stays, and so does "v=" after the "#", which belongs to the fragment.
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

} // namespace
