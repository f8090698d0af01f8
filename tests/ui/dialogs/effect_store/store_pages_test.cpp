// The store window's pages: the start page and its query, the waiting, web and failure pages, what the page may
// navigate to, what goes to the desktop's browser, the reuse of the window, and the addresses the store accepts.

#include "tests/support/test_main.h"
#include "tests/ui/dialogs/effect_store/store_fixture.h"
#include "tests/ui/language_change.h"
#include "ui/common/types/dpi.h"
#include "ui/dialogs/effects/failed_message.h"
#include "ui/dialogs/effects/store_address.h"

#include <QMouseEvent>

VZ_USE_TEST_MAIN(interface_application);

namespace effect_store_test {

using ui::dialogs::effects::downloadIndex;
using ui::dialogs::effects::isOnOrigin;
using ui::dialogs::effects::storeOrigin;
using ui::dialogs::effects::storeStartPage;

class EffectStorePages : public StoreTest
{
};

// The start page is asked for with the query the store knows its clients by; the waiting page comes first; a
// closed window comes back as the same window with the same view, on the page loaded anew.
TEST_F(EffectStorePages, TheStartPageLoadsAndTheClosedWindowComesBack)
{
    EXPECT_EQ(dialog->window(), nullptr) << "no window before the first load";
    dialog->load(start());
    ASSERT_NE(store(), nullptr);
    EXPECT_EQ(store()->currentPage(), EffectStore::LoadingPageId);
    ASSERT_TRUE(waitUntil([&] { return store()->currentPage() == EffectStore::WebViewId; }));
    EXPECT_TRUE(dialog->window()->isVisible());
    EXPECT_EQ(dialog->window()->windowTitle(), QStringLiteral("Vezmora Filters and Effects"));
    EXPECT_EQ(view()->title(), QStringLiteral("Store"));
    EXPECT_TRUE(requests().contains(QStringLiteral("/effects/store/?os=mac"))) << requests().join(' ').toStdString();

    auto* const window = dialog->window();
    QWebView* const web = view();
    window->close();
    EXPECT_FALSE(window->isVisible());
    dialog->load(at(QStringLiteral("/second.html")));
    EXPECT_EQ(store()->currentPage(), EffectStore::LoadingPageId) << "a new load shows the waiting page first";
    ASSERT_TRUE(waitUntil([&] { return view()->title() == QStringLiteral("Second"); }));
    ASSERT_TRUE(waitUntil([&] { return store()->currentPage() == EffectStore::WebViewId; }));
    EXPECT_EQ(dialog->window(), window);
    EXPECT_EQ(view(), web);
    EXPECT_TRUE(window->isVisible());
}

// A first load that fails shows the failure page; once a page has loaded, a failing load leaves the waiting page.
TEST_F(EffectStorePages, AFailingFirstLoadShowsTheFailurePage)
{
    ASSERT_TRUE(loadAndWait(at(QStringLiteral("/gone")), EffectStore::FailurePageId));
    // It has no meta-object of its own, so a cast of Qt's would take any widget for it.
    ui::dialogs::effects::FailedMessage* failure = nullptr;
    for (QWidget* const child : store()->findChildren<QWidget*>()) {
        if (auto* const page = dynamic_cast<ui::dialogs::effects::FailedMessage*>(child))
            failure = page;
    }
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->title(), QStringLiteral("Oops, something went wrong!"));
    EXPECT_EQ(failure->subtitle(), QStringLiteral("Try again later"));

    ASSERT_TRUE(loadAndWait(start(), EffectStore::WebViewId)) << "the user tries again";
    QSignalSpy loaded(view(), &QWebView::loadFinished);
    dialog->load(at(QStringLiteral("/gone")));
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_FALSE(loaded.last().at(0).toBool());
    settle(400);
    EXPECT_EQ(store()->currentPage(), EffectStore::LoadingPageId);
}

// Addresses off the store's site are not loaded at all, also when a redirect of the store leads there; a store
// page that redirects without end is stopped after five redirects.
TEST_F(EffectStorePages, PagesComeFromTheStoresSiteOnly)
{
    test_support::PythonServer other("../ui/dialogs/effect_store/store_server.py");
    QString const otherSite = QStringLiteral("http://127.0.0.1:%1").arg(other.port());

    ASSERT_TRUE(loadAndWait(QUrl(otherSite + QStringLiteral("/effects/store/?os=mac")), EffectStore::FailurePageId));
    settle(200);
    EXPECT_TRUE(QFile::exists(QString::fromStdString((other.folder() / "ready").string())));
    EXPECT_FALSE(QFile::exists(QString::fromStdString((other.folder() / "requests.log").string())))
        << "nothing was asked of the other site";

    ASSERT_TRUE(loadAndWait(at(QStringLiteral("/move302?to=") + QUrl::toPercentEncoding(otherSite + "/second.html")),
                            EffectStore::FailurePageId));
    settle(200);
    EXPECT_FALSE(QFile::exists(QString::fromStdString((other.folder() / "requests.log").string())))
        << "the redirect off the site was not followed";

    ASSERT_TRUE(loadAndWait(at(QStringLiteral("/loop?n=0")), EffectStore::FailurePageId));
    settle(200);
    int const loops = requests().filter(QStringLiteral("/loop")).size();
    EXPECT_EQ(loops, 6) << "the first request and five redirects";

    ASSERT_TRUE(loadAndWait(at(QStringLiteral("/move301?to=/effects/store/%3Fos%3Dmac")), EffectStore::WebViewId))
        << "a redirect within the site is followed";
    EXPECT_EQ(view()->title(), QStringLiteral("Store"));
}

// A store page that does not come in time counts as failed, and the window does not wait for it any longer.
TEST_F(EffectStorePages, ASilentStorePageEndsAsAFailure)
{
    ui::dialogs::effects::StoreLimits limits;
    limits.pageLoadTimeoutMs = 1500;
    dialog->setLimits(limits);
    ASSERT_TRUE(loadAndWait(at(QStringLiteral("/silent")), EffectStore::FailurePageId));
    ASSERT_TRUE(loadAndWait(start(), EffectStore::WebViewId)) << "the next load is not held up";
    EXPECT_EQ(view()->title(), QStringLiteral("Store"));
}

// Links without a number navigate; a link to another site goes to the browser; a link the page opens in a new
// window goes to the browser while the pointer is over it; the store keeps its page in both cases.
TEST_F(EffectStorePages, LinksNavigateWithinTheStoreAndGoToTheBrowserOtherwise)
{
    ASSERT_TRUE(loadAndWait(start(), EffectStore::WebViewId));
    dialog->window()->resize(800, 600);
    settle(100);

    clickLink(QStringLiteral("word"));
    ASSERT_TRUE(waitUntil([&] { return view()->title() == QStringLiteral("Second"); }))
        << "an \"i\" that is no number is a plain link";
    view()->back();
    ASSERT_TRUE(waitUntil([&] { return view()->title() == QStringLiteral("Store"); }));
    clickLink(QStringLiteral("plain"));
    ASSERT_TRUE(waitUntil([&] { return view()->title() == QStringLiteral("Second"); }));
    view()->back();
    ASSERT_TRUE(waitUntil([&] { return view()->title() == QStringLiteral("Store"); }));

    clickLink(QStringLiteral("away"));
    ASSERT_TRUE(waitUntil([&] { return !browser.opened().isEmpty(); }));
    EXPECT_EQ(browser.opened(), QStringList{QStringLiteral("http://127.0.0.2:9/elsewhere")});
    settle(200);
    EXPECT_EQ(view()->title(), QStringLiteral("Store"));

    QWebElement const outside = frame()->findFirstElement(QStringLiteral("#outside"));
    QPoint const over = outside.geometry().center() - frame()->scrollPosition();
    QSignalSpy hovered(view()->page(), &QWebPage::linkHovered);
    QMouseEvent move(QEvent::MouseMove, over, view()->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &move);
    ASSERT_TRUE(waitUntil([&] { return !hovered.isEmpty(); }));
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, over);
    ASSERT_TRUE(waitUntil([&] { return browser.opened().size() == 2; }));
    EXPECT_EQ(browser.opened().last(), QStringLiteral("https://example.org/help"));
    settle(200);
    EXPECT_EQ(view()->title(), QStringLiteral("Store"));
    EXPECT_EQ(store()->currentPage(), EffectStore::WebViewId);
}

// A language change while the failure page shows translates its texts again; the window's title keeps the language
// the window was made in.
TEST_F(EffectStorePages, TheFailurePageFollowsTheLanguageAndTheTitleDoesNot)
{
    ASSERT_TRUE(loadAndWait(at(QStringLiteral("/gone")), EffectStore::FailurePageId));
    ui::dialogs::effects::FailedMessage* failure = nullptr;
    for (QWidget* const child : store()->findChildren<QWidget*>()) {
        if (auto* const page = dynamic_cast<ui::dialogs::effects::FailedMessage*>(child))
            failure = page;
    }
    ASSERT_NE(failure, nullptr);

    test_support::TextsTranslator german({
        {QStringLiteral("EffectStoreDialog|Oops, something went wrong!"), QStringLiteral("Hoppla, ein Fehler!")},
        {QStringLiteral("EffectStoreDialog|Try again later"), QStringLiteral("Bitte später erneut versuchen")},
        {QStringLiteral("EffectStoreDialog|Vezmora Filters and Effects"), QStringLiteral("Vezmora Filter")},
    });
    QCoreApplication::installTranslator(&german);
    test_support::changeLanguage();
    settle();
    EXPECT_EQ(failure->title(), QStringLiteral("Hoppla, ein Fehler!"));
    EXPECT_EQ(failure->subtitle(), QStringLiteral("Bitte später erneut versuchen"));
    EXPECT_EQ(dialog->window()->windowTitle(), QStringLiteral("Vezmora Filters and Effects"));
    QCoreApplication::removeTranslator(&german);
    test_support::changeLanguage();
    settle();
    EXPECT_EQ(failure->title(), QStringLiteral("Oops, something went wrong!"));
}

// No wider than 940 points, no smaller than 640 by 480, and no maximise button.
TEST_F(EffectStorePages, TheWindowKeepsItsBounds)
{
    dialog->load(start());
    auto* const window = dialog->window();
    EXPECT_EQ(window->maximumWidth(), int(ui::common::types::DPIX(940)));
    window->resize(2000, 2000);
    EXPECT_EQ(window->width(), int(ui::common::types::DPIX(940)));
    window->resize(100, 100);
    EXPECT_GE(window->width(), int(ui::common::types::DPIX(640)));
    EXPECT_GE(window->height(), int(ui::common::types::DPIY(480)));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

// The store's origin comes from the download site: https anywhere, http only to this machine.
TEST_F(EffectStorePages, TheStoresOriginIsHttpsOrThisMachine)
{
    struct Case
    {
        char const* site;
        char const* startPage; // empty: no store
    };
    Case const cases[] = {
        {"https://store.example.com", "https://store.example.com/effects/store/?os=mac"},
        {"https://store.example.com:8443/", "https://store.example.com:8443/effects/store/?os=mac"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/effects/store/?os=mac"},
        {"http://localhost", "http://localhost/effects/store/?os=mac"},
        {"http://[::1]:81", "http://[::1]:81/effects/store/?os=mac"},
        {"http://store.example.com", ""},
        {"ftp://store.example.com", ""},
        {"file:///tmp", ""},
    };
    for (auto const& c : cases) {
        qputenv("VZ_DOWNLOAD_SITE", c.site);
        EXPECT_EQ(storeStartPage().toString(), QString::fromLatin1(c.startPage)) << c.site;
    }
    qputenv("VZ_DOWNLOAD_SITE", site().toUtf8());
}

TEST(StoreAddresses, OnTheOriginAreOnlySameSchemeHostAndPort)
{
    QUrl const origin(QStringLiteral("https://store.example.com"));
    struct Case
    {
        char const* url;
        bool on;
    };
    Case const cases[] = {
        {"https://store.example.com/effects/store/?os=mac", true},
        {"https://STORE.example.com:443/pack/1", true},
        {"http://store.example.com/pack/1", false},
        {"https://store.example.com:8443/pack/1", false},
        {"https://store.example.com.evil.org/pack", false},
        {"https://evil.org/?host=store.example.com", false},
        {"https://user:pw@store.example.com/pack", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(isOnOrigin(QUrl(QString::fromLatin1(c.url)), origin), c.on) << c.url;
}

TEST(StoreAddresses, TheDownloadIndexIsADecimalInteger)
{
    struct Case
    {
        char const* url;
        std::optional<int> index;
    };
    Case const cases[] = {
        {"https://s/hat.vzv?i=7", 7},     {"https://s/hat.vzv?a=1&i=-3", -3},
        {"https://s/hat.vzv?i=0x10", {}}, {"https://s/hat.vzv?i=seven", {}},
        {"https://s/hat.vzv?i=", {}},     {"https://s/hat.vzv", {}},
        {"https://s/hat.vzv?j=7", {}},    {"https://s/hat.vzv?i=99999999999", {}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(downloadIndex(QUrl(QString::fromLatin1(c.url))), c.index) << c.url;
}

} // namespace effect_store_test
