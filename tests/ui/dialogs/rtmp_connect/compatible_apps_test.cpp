/*
 * Checks the tab against a local connect page, with a fake desktop browser catching the links that
 * leave it. The tests follow the browser from its creation on first show, through hiding and
 * showing, to a second tab that reads what the first one stored. They also cover the retitling of
 * the page header and the rule that only the connect page itself loads inside the tab. Most of
 * them call makePage() and showTopLevel() and then wait for the page before they look at anything.
 */
#include "tests/support/fake_browser.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/compatible_apps_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTranslator>
#include <QWebElement>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <string>

VZ_USE_TEST_MAIN(connect_tab_application);

namespace compatible_apps_test {

using compatible_apps_fixture::Shown;
using connect_site::ConnectSite;
using connect_site::waitUntil;

class CompatibleApps : public compatible_apps_fixture::CompatibleAppsTab
{
protected:
    void SetUp() override
    {
        CompatibleAppsTab::SetUp();
        // Qt on Linux consults both variables when it picks a program for a link, so a value from
        // the environment could send links past the fake browser.
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
    }

    test_support::FakeBrowser desktop;
};

TEST_F(CompatibleApps, NothingIsFetchedOrLoggedUntilTheTabShowsAndItsBrowserIsMadeOnce)
{
    ConnectSite site;
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        makePage();
        // The dialog is built and shown on another tab: this one is hidden.
        tab->hide();
        showTopLevel(page.get());
        settle();
        EXPECT_EQ(browser(), nullptr);
        EXPECT_EQ(header->text(), QStringLiteral("Compatible Apps and Websites"));
    });
    EXPECT_TRUE(site.requests().isEmpty());
    EXPECT_EQ(test_support::countText(records, "Compatible apps web kit"), 0u);

    std::vector<test_support::LogRecord> const shownRecords = test_support::recordsLoggedBy([&] {
        tab->show();
        // A fatal failure in here leaves only the lambda. The fatal counts after it stop the test
        // if the log is incomplete.
        ASSERT_TRUE(shows(Shown::Page));
        ui::connect_tab::WebkitBrowser* const first = browser();
        // Away and back: the same browser and page, nothing loaded again.
        tab->hide();
        settle();
        tab->show();
        settle();
        EXPECT_EQ(browser(), first);
        EXPECT_EQ(shown(), Shown::Page);
        EXPECT_EQ(first->parentWidget(), tab);
    });
    // One request for both times the tab was shown, so coming back did not reload the page.
    EXPECT_EQ(site.connectPageRequests(), 1);
    // Exactly one record of each kind is required first. The search below can then neither pick
    // the wrong record nor leave an index at its starting 0 unnoticed.
    ASSERT_EQ(test_support::countText(shownRecords, "Compatible apps web kit initializing started"), 1u);
    ASSERT_EQ(test_support::countText(shownRecords, "Compatible apps web kit initializing finished"), 1u);
    std::size_t started = 0, finished = 0;
    for (std::size_t i = 0; i < shownRecords.size(); ++i) {
        if (shownRecords[i].text.find("initializing started") != std::string::npos)
            started = i;
        if (shownRecords[i].text.find("initializing finished") != std::string::npos)
            finished = i;
    }
    EXPECT_LT(started, finished);
    EXPECT_EQ(shownRecords[started].level, "INFO");
}

// A translation of the one title, as a loaded language file would give it.
class TitleTranslator : public QTranslator
{
public:
    QString translate(char const* context, char const* source, char const*, int) const override
    {
        if (QLatin1String(context) == QLatin1String("Mix") &&
            QLatin1String(source) == QLatin1String("Compatible Apps and Websites"))
            return QStringLiteral("Kompatible Apps und Websites");
        // A null string tells Qt that there is no translation here, and the source text is used.
        return QString();
    }
    // An empty translator is not installed.
    bool isEmpty() const override { return false; }
};

TEST_F(CompatibleApps, ALanguageChangeRetitlesTheTabPage)
{
    makePage();
    EXPECT_EQ(header->text(), QStringLiteral("Compatible Apps and Websites"));
    TitleTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // The language change reaches the widgets through the event loop, so the title is only read
    // after it has turned.
    settle();
    EXPECT_EQ(header->text(), QStringLiteral("Kompatible Apps und Websites"));
    // Removing the translator announces a language change again, and the title must return to the
    // source text.
    QCoreApplication::removeTranslator(&translator);
    settle();
    EXPECT_EQ(header->text(), QStringLiteral("Compatible Apps and Websites"));
}

TEST_F(CompatibleApps, AStringThePageSavedIsThereAfterARestart)
{
    ConnectSite site;
    makePage();
    showTopLevel(page.get());
    ASSERT_TRUE(shows(Shown::Page));
    // The count starts at 1 because SetUp() removed the stored strings.
    EXPECT_EQ(connect_site::elementText(*browser(), QStringLiteral("visits")), QStringLiteral("Visits: 1"));
    page.reset();

    // Another process reads the program's settings file as the next run would.
    QString const file = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QLatin1Char('/') +
                         QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName() +
                         QStringLiteral(".conf");
    // QSettings may hold changes back in memory, and the other process sees only what is in the
    // file.
    QSettings().sync();
    QProcess reader;
    // QSettings writes the first part of a key as the section and joins the rest with backslashes,
    // so ui/connect_tab/strings/visits is found under [ui] as connect_tab\strings\visits.
    // Interpolation is off so that a percent sign in some other value is taken literally. A
    // missing key ends the script with an error and a non-zero exit code.
    reader.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                             QStringLiteral("import configparser, sys\n"
                                                            "c = configparser.ConfigParser(interpolation=None)\n"
                                                            "c.read(sys.argv[1])\n"
                                                            "print(c['ui']['connect_tab\\\\strings\\\\visits'])\n"),
                                             file});
    ASSERT_TRUE(reader.waitForFinished(20000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), QStringLiteral("1"));

    // A new tab, as in the next streaming dialog: the page reads what the last one stored.
    makePage();
    showTopLevel(page.get());
    ASSERT_TRUE(shows(Shown::Page));
    // The stored 1 was read and raised by one; a tab that had lost it would show 1 again.
    EXPECT_EQ(connect_site::elementText(*browser(), QStringLiteral("visits")), QStringLiteral("Visits: 2"));
}

TEST_F(CompatibleApps, OnlyTheConnectPageLoadsInsideTheTab)
{
    ConnectSite site;
    makePage();
    showTopLevel(page.get());
    ASSERT_TRUE(shows(Shown::Page));
    QWebFrame* const frame = connect_site::mainFrameOf(*browser());
    // One link leads to another path, the other to the connect page with a different query. Both
    // count as outside.
    for (QString const& id : {QStringLiteral("otherPath"), QStringLiteral("otherQuery")}) {
        QWebElement const link = frame->findFirstElement(QLatin1Char('#') + id);
        // The element's geometry is in document coordinates, so the scroll position is taken off
        // to get a point in the view.
        QTest::mouseClick(browser()->findChild<QWebView*>(), Qt::LeftButton, Qt::NoModifier,
                          link.geometry().center() - frame->scrollPosition());
    }
    QStringList const outside = {site.site() + QStringLiteral("/streaming_services/6/"),
                                 site.address() + QStringLiteral("?theme=dark")};
    // The links are handed over asynchronously. The exact comparison below then checks their order
    // and that there is no third.
    ASSERT_TRUE(waitUntil([&] { return desktop.opened().size() >= 2; }));
    EXPECT_EQ(desktop.opened(), outside);
    // The frame must still be at its first address, with no second page request made by either
    // click.
    EXPECT_EQ(frame->url().toString(), site.address());
    EXPECT_EQ(site.connectPageRequests(), 1);
    EXPECT_FALSE(site.requests().contains(QStringLiteral("/streaming_services/6/")));
}

} // namespace compatible_apps_test
