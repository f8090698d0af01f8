#include "tests/support/fake_browser.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/ui/connect_tab/connect_site.h"
#include "ui/connect_tab/my_web_page.h"
#include "ui/connect_tab/webkit_browser.h"

#include <QSettings>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

#include <gtest/gtest.h>

#include <memory>
#include <string>

VZ_USE_TEST_MAIN(connect_tab_application);

namespace webkit_browser_test {

using connect_site::ConnectSite;
using connect_site::waitUntil;
using ui::connect_tab::WebkitBrowser;

using connect_site::Shown;

Shown shown(WebkitBrowser& browser)
{
    return connect_site::shownBy(browser);
}

class ConnectPageBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        QSettings().remove(QStringLiteral("ui/connect_tab/strings"));
    }
    void TearDown() override
    {
        browser.reset();
        QSettings().remove(QStringLiteral("ui/connect_tab/strings"));
    }

    void makeBrowser()
    {
        browser = std::make_unique<WebkitBrowser>(nullptr);
        browser->resize(520, 400);
        browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    }

    bool shows(Shown what, int timeoutMs = 15000)
    {
        return waitUntil([&] { return shown(*browser) == what; }, timeoutMs);
    }

    QString evaluate(QString const& script)
    {
        return connect_site::mainFrameOf(*browser)->evaluateJavaScript(script).toString();
    }

    void click(QString const& id)
    {
        QWebFrame* const frame = connect_site::mainFrameOf(*browser);
        QWebElement const link = frame->findFirstElement(QLatin1Char('#') + id);
        ASSERT_FALSE(link.isNull()) << id.toStdString();
        QPoint const at = link.geometry().center() - frame->scrollPosition();
        QTest::mouseClick(browser->findChild<QWebView*>(), Qt::LeftButton, Qt::NoModifier, at);
    }

    test_support::FakeBrowser desktop;
    std::unique_ptr<WebkitBrowser> browser;
};

TEST_F(ConnectPageBrowser, ShowsTheConnectPageWhoseStringsLastBeyondTheBrowser)
{
    ConnectSite site;
    makeBrowser();
    ASSERT_TRUE(shows(Shown::Page));
    EXPECT_EQ(connect_site::elementText(*browser, QStringLiteral("visits")), QStringLiteral("Visits: 1"));
    EXPECT_EQ(connect_site::mainFrameOf(*browser)->url().toString(), site.address());
    EXPECT_EQ(browser->findChild<QWebView*>()->contextMenuPolicy(), Qt::NoContextMenu);

    // A new browser, as in the next run of the program, reads what the first one's page stored.
    browser.reset();
    makeBrowser();
    ASSERT_TRUE(shows(Shown::Page));
    EXPECT_EQ(connect_site::elementText(*browser, QStringLiteral("visits")), QStringLiteral("Visits: 2"));
    EXPECT_EQ(QSettings().value(QStringLiteral("ui/connect_tab/strings/visits")).toString(), QStringLiteral("2"));
    EXPECT_EQ(site.connectPageRequests(), 2);
}

TEST_F(ConnectPageBrowser, OnlyTheConnectPageLoadsInsideAndOnlyWebAddressesGoToTheDesktop)
{
    ConnectSite site;
    makeBrowser();
    ASSERT_TRUE(shows(Shown::Page));

    struct Case
    {
        char const* link;
        QString opened; // what the desktop is asked to open; empty: nothing
        bool loadsInside;
    } const cases[] = {
        {"self", QString(), true},
        {"otherPath", site.site() + QStringLiteral("/streaming_services/6/"), false},
        {"otherQuery", site.address() + QStringLiteral("?theme=dark"), false},
        // No messenger program is found here: the link is opened as any other.
        {"skype", site.site() + QStringLiteral("/messengers/?vzct=skype"), false},
        {"elsewhere", QStringLiteral("https://example.test/apps"), false},
        {"file", QString(), false},
        {"custom", QString(), false},
        {"script", QString(), false},
    };
    int visits = 1;
    for (auto const& c : cases) {
        int const requestsBefore = site.connectPageRequests();
        std::string const records = test_support::textLoggedBy([&] {
            click(QString::fromLatin1(c.link));
            // A web address after it: once the desktop has that one, the click before it was handled.
            QWebFrame* const frame = connect_site::mainFrameOf(*browser);
            frame->evaluateJavaScript(QStringLiteral("location.href = 'https://example.test/marker';"));
            ASSERT_TRUE(waitUntil([&] {
                return desktop.opened().contains(QStringLiteral("https://example.test/marker"));
            })) << c.link;
            if (c.loadsInside)
                ASSERT_TRUE(waitUntil([&] {
                    return connect_site::elementText(*browser, QStringLiteral("visits")) ==
                           QStringLiteral("Visits: %1").arg(visits + 1);
                })) << c.link;
        });
        QStringList expected;
        if (!c.opened.isEmpty())
            expected << c.opened;
        expected << QStringLiteral("https://example.test/marker");
        EXPECT_EQ(desktop.opened(), expected) << c.link;
        EXPECT_EQ(site.connectPageRequests(), requestsBefore + (c.loadsInside ? 1 : 0)) << c.link;
        if (c.loadsInside)
            ++visits;
        // WebKit itself keeps a web page from a file: link; the custom scheme reaches the navigation rule.
        bool const refusedScheme = QString::fromLatin1(c.link) == QLatin1String("custom");
        EXPECT_EQ(records.find("is no web address") != std::string::npos, refusedScheme) << c.link << records;
        EXPECT_EQ(shown(*browser), Shown::Page) << c.link;
        EXPECT_EQ(connect_site::mainFrameOf(*browser)->url().toString(), site.address()) << c.link;
        test_support::FakeBrowser fresh; // an empty list for the next link
    }
}

// The page's rule called as WebKit calls it, for the addresses a click on a web page never hands it.
class ExposedPage : public MyWebPage
{
public:
    using MyWebPage::acceptNavigationRequest;
    using MyWebPage::MyWebPage;
};

TEST_F(ConnectPageBrowser, TheRuleKeepsOnlyTheConnectPageAndHandsOnlyPlainWebAddressesToTheDesktop)
{
    ExposedPage page(nullptr);
    QString const address = QStringLiteral("https://web.test/streaming_services/5/");
    page.setConnectPage(address);
    struct Case
    {
        char const* link;
        bool accepted;
        bool opened;
    } const cases[] = {
        {"https://web.test/streaming_services/5/", true, false},
        {"HTTPS://WEB.TEST/streaming_services/5/", true, false},
        {"https://web.test/streaming_services/5/#top", false, true},
        {"https://web.test/Streaming_Services/5/", false, true},
        {"http://web.test/streaming_services/5/", false, true},
        {"https://example.test/?vzct=skype", false, true},
        {"file:///etc/hostname", false, false},
        {"javascript:alert(1)", false, false},
        {"vzcustom:run", false, false},
        {"aim:goim?vzct=aim", false, false},
        {"ftp://example.test/", false, false},
        {"https://user:secret@example.test/", false, false},
        {"about:blank", false, false},
    };
    QString const marker = QStringLiteral("https://example.test/marker");
    for (auto const& c : cases) {
        test_support::FakeBrowser fresh;
        QString const link = QString::fromLatin1(c.link);
        std::string const records = test_support::textLoggedBy([&] {
            EXPECT_EQ(page.acceptNavigationRequest(page.mainFrame(), QNetworkRequest(QUrl(link)),
                                                   QWebPage::NavigationTypeLinkClicked),
                      c.accepted)
                << c.link;
        });
        page.acceptNavigationRequest(page.mainFrame(), QNetworkRequest(QUrl(marker)), QWebPage::NavigationTypeOther);
        ASSERT_TRUE(waitUntil([&] { return desktop.opened().contains(marker); })) << c.link;
        QStringList const expected =
            c.opened ? QStringList{QUrl(link).toString(QUrl::FullyEncoded), marker} : QStringList{marker};
        EXPECT_EQ(desktop.opened(), expected) << c.link;
        EXPECT_EQ(records.find("is no web address") != std::string::npos, !c.accepted && !c.opened) << c.link;
        EXPECT_EQ(records.find("secret"), std::string::npos) << c.link;
    }
}

TEST_F(ConnectPageBrowser, TheBridgeIsOnlyInTheConnectPagesMainFrame)
{
    ConnectSite site;
    makeBrowser();
    ASSERT_TRUE(shows(Shown::Page));
    EXPECT_EQ(evaluate(QStringLiteral("typeof window.vezmoraapp")), QStringLiteral("object"));
    EXPECT_EQ(evaluate(QStringLiteral("var f = document.createElement('iframe'); document.body.appendChild(f);"
                                      "typeof f.contentWindow.vezmoraapp")),
              QStringLiteral("undefined"));
}

TEST_F(ConnectPageBrowser, AFailedLoadShowsTheErrorPictureAndTheNextShowLoadsAgain)
{
    struct Case
    {
        char const* name;
        std::function<void(ConnectSite&)> breakIt;
    } const cases[] = {
        {"error status 404", [](ConnectSite& site) { site.answerStatus(404); }},
        {"error status 500", [](ConnectSite& site) { site.answerStatus(500); }},
        {"redirect to another page of the site",
         [](ConnectSite& site) { site.redirectTo(site.site() + QStringLiteral("/streaming_services/6/")); }},
        {"nothing listening",
         [](ConnectSite&) {
             setenv("VZ_WEB_SITE", QStringLiteral("http://127.0.0.1:%1").arg(test_support::freeLoopbackPort()).toUtf8(),
                    1);
         }},
        {"plain http to another machine", [](ConnectSite&) { setenv("VZ_WEB_SITE", "http://example.test", 1); }},
        {"no web site", [](ConnectSite&) { setenv("VZ_WEB_SITE", "", 1); }},
    };
    for (auto const& c : cases) {
        ConnectSite site;
        site.writePage(QStringLiteral("/streaming_services/6/"),
                       QStringLiteral("<p id='visits'>elsewhere</p><script>if (window.vezmoraapp) "
                                      "vezmoraapp.saveStringValue('visits', 'elsewhere');</script>"));
        c.breakIt(site);
        std::string const records = test_support::textLoggedBy([&] {
            makeBrowser();
            ASSERT_TRUE(shows(Shown::Error)) << c.name;
        });
        EXPECT_NE(records.find("The connect page is not shown"), std::string::npos) << c.name;
        EXPECT_EQ(evaluate(QStringLiteral("typeof window.vezmoraapp")), QStringLiteral("undefined")) << c.name;
        EXPECT_FALSE(QSettings().contains(QStringLiteral("ui/connect_tab/strings/visits"))) << c.name;
        // Showing it again while nothing changed fails again.
        browser->hide();
        browser->show();
        ASSERT_TRUE(shows(Shown::Error)) << c.name;

        // Mended: the next show waits for the page and then shows it.
        site.answerPage();
        setenv("VZ_WEB_SITE", site.site().toUtf8().constData(), 1);
        browser->hide();
        browser->show();
        EXPECT_EQ(shown(*browser), Shown::Waiting) << c.name;
        ASSERT_TRUE(shows(Shown::Page)) << c.name;
        EXPECT_EQ(connect_site::elementText(*browser, QStringLiteral("visits")), QStringLiteral("Visits: 1")) << c.name;
        browser.reset();
        QSettings().remove(QStringLiteral("ui/connect_tab/strings"));
    }
}

TEST_F(ConnectPageBrowser, AServerThatNeverAnswersEndsInTheErrorPicture)
{
    test_support::SilentServer silent;
    setenv("VZ_WEB_SITE", QStringLiteral("http://127.0.0.1:%1").arg(silent.port()).toUtf8(), 1);
    makeBrowser();
    EXPECT_EQ(shown(*browser), Shown::Waiting);
    EXPECT_TRUE(shows(Shown::Error, 25000));
    unsetenv("VZ_WEB_SITE");
}

} // namespace webkit_browser_test
