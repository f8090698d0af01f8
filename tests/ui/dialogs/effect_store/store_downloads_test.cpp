// The store window's downloads: a link with a number is fetched by the window and its body handed to the effects
// catalogue, which reads the whole package before it stores anything; the page hears of every end through
// Effect.onDownloadEnding with the link's number. Redirects, bounds and answers that are no package.

#include "tests/support/test_main.h"
#include "tests/ui/dialogs/effect_store/store_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace effect_store_test {

using ui::dialogs::effects::StoreLimits;

class EffectStoreDownloads : public StoreTest
{
protected:
    // Follows a link the page makes, as a click on it would; the page stays where it is.
    void follow(QString const& href)
    {
        evaluate(QStringLiteral("(function(){var a=document.createElement('a');a.href='%1';"
                                "document.body.appendChild(a);a.click();})()")
                     .arg(href));
    }
};

// A click on a download link installs its effect and tells the page the number; the page does not move.
TEST_F(EffectStoreDownloads, ALinkWithANumberInstallsItsEffect)
{
    writeFile(QStringLiteral("hat.vzv"), package("Store hat"));
    ASSERT_TRUE(loadAndWait(start(), EffectStore::WebViewId));
    dialog->window()->resize(800, 600);
    settle(100);
    QSignalSpy added(&core()->effects(), &core::facade::Effects::effectAdded);
    int const before = core()->effects().effectCount();

    clickLink(QStringLiteral("party"));
    ASSERT_TRUE(waitUntil([&] { return calls() == QStringLiteral("7"); })) << calls().toStdString();
    ASSERT_TRUE(waitUntil([&] { return added.size() == 1; }));
    EXPECT_EQ(core()->effects().effectCount(), before + 1);
    auto const hash = added.first().at(0).value<core::video::effects::EffectHash>();
    EXPECT_FALSE(core()->effects().effectPath(hash).isEmpty());
    EXPECT_TRUE(requests().contains(QStringLiteral("/hat.vzv?i=7")));
    EXPECT_EQ(view()->title(), QStringLiteral("Store")) << "the page stays";
    EXPECT_EQ(store()->downloadsRunning(), 0);
}

// Every download ends with the link's number at the page, however it ended; only what came whole from the store's
// site reaches the catalogue, which refuses what is no package; the window stays on its page.
TEST_F(EffectStoreDownloads, RedirectsBoundsAndForeignAnswers)
{
    test_support::PythonServer other("../ui/dialogs/effect_store/store_server.py");
    QString const otherSite = QStringLiteral("http://127.0.0.1:%1").arg(other.port());
    QByteArray const hat = package("Redirected hat");
    QByteArray const damaged = package("Broken hat").left(hat.size() / 2);
    writeFile(QStringLiteral("hat.vzv"), hat);
    writeFile(QStringLiteral("chained.vzv"), package("Chained hat"));
    writeFile(QStringLiteral("damaged.vzv"), damaged);
    writeFile(QStringLiteral("notes.txt"), QByteArrayLiteral("no effect at all"));
    writeFile(QStringLiteral("picture.png"),
              effects_test::imageBytes(effects_test::filledImage(16, 16, QColor(20, 120, 220)), "PNG"));
    writeFile(QStringLiteral("huge.vzv"), QByteArray(2 << 20, 'x'));
    {
        QFile file(QString::fromStdString((other.folder() / "files").string()) + QStringLiteral("/hat.vzv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(package("Foreign hat"));
    }
    StoreLimits limits;
    limits.maxBodyBytes = 1 << 20;
    limits.stallTimeoutMs = 1500;
    dialog->setLimits(limits);

    ASSERT_TRUE(loadAndWait(start(), EffectStore::WebViewId));
    QSignalSpy added(&core()->effects(), &core::facade::Effects::effectAdded);
    QSignalSpy unsupported(&core()->effects(), &core::facade::Effects::unsupportedEffect);
    int const before = core()->effects().effectCount();

    QString const enc = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("/hat.vzv")));
    struct Case
    {
        QString href;
        int index;
        int added;       // effects the catalogue took in
        int unsupported; // bodies the catalogue refused
        QString asked;   // a request the server must have seen, or empty
    };
    std::vector<Case> const cases = {
        // A 301 within the site is followed, and the page hears the link's own number.
        {QStringLiteral("/move301?i=3&to=") + enc, 3, 1, 0, QStringLiteral("/hat.vzv")},
        {QStringLiteral("/move301?i=4&to=") +
             QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("/move301?to=/chained.vzv"))),
         4, 1, 0, QStringLiteral("/chained.vzv")},
        // Off the site: neither the redirect nor the link is followed.
        {QStringLiteral("/move301?i=5&to=") +
             QString::fromLatin1(QUrl::toPercentEncoding(otherSite + QStringLiteral("/hat.vzv"))),
         5,
         0,
         0,
         {}},
        {otherSite + QStringLiteral("/hat.vzv?i=6"), 6, 0, 0, {}},
        // Without end: the first request and five redirects.
        {QStringLiteral("/loop?n=0&i=8"), 8, 0, 0, QStringLiteral("/loop?n=5")},
        // A 302 is not followed: its body is no package.
        {QStringLiteral("/move302?i=9&to=") + enc, 9, 0, 1, {}},
        // Damaged, foreign, missing: read by the catalogue and refused.
        {QStringLiteral("/damaged.vzv?i=10"), 10, 0, 1, {}},
        {QStringLiteral("/notes.txt?i=11"), 11, 0, 1, {}},
        {QStringLiteral("/missing.vzv?i=13"), 13, 0, 1, {}},
        // Beyond the bound, announced or endless; silent; cut off: dropped before the catalogue.
        {QStringLiteral("/huge.vzv?i=14"), 14, 0, 0, {}},
        {QStringLiteral("/endless?i=15"), 15, 0, 0, {}},
        {QStringLiteral("/silent?i=16"), 16, 0, 0, {}},
        {QStringLiteral("/gone?i=17"), 17, 0, 0, {}},
    };
    int expectedAdded = 0;
    int expectedUnsupported = 0;
    QStringList expectedCalls;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.href.toStdString());
        follow(c.href);
        expectedCalls << QString::number(c.index);
        ASSERT_TRUE(waitUntil([&] { return calls() == expectedCalls.join(','); }, 20000)) << calls().toStdString();
        expectedAdded += c.added;
        expectedUnsupported += c.unsupported;
        ASSERT_TRUE(
            waitUntil([&] { return added.size() >= expectedAdded && unsupported.size() >= expectedUnsupported; }));
        if (!c.asked.isEmpty())
            EXPECT_TRUE(requests().contains(c.asked)) << requests().join(' ').toStdString();
        EXPECT_EQ(view()->title(), QStringLiteral("Store"));
    }
    settle(500);
    EXPECT_EQ(added.size(), expectedAdded);
    EXPECT_EQ(unsupported.size(), expectedUnsupported);
    EXPECT_EQ(core()->effects().effectCount(), before + expectedAdded);
    EXPECT_FALSE(requests().contains(QStringLiteral("/loop?n=6"))) << "no sixth redirect";
    EXPECT_FALSE(QFile::exists(QString::fromStdString((other.folder() / "requests.log").string())))
        << "nothing was asked of the other site";
    EXPECT_EQ(store()->currentPage(), EffectStore::WebViewId);
    EXPECT_EQ(store()->downloadsRunning(), 0);
}

// Several downloads run at once, each ended by itself; hiding the window does not stop them.
TEST_F(EffectStoreDownloads, DownloadsRunSideBySideAndGoOnWhileHidden)
{
    writeFile(QStringLiteral("one.vzv"), package("First hat"));
    writeFile(QStringLiteral("two.vzv"), package("Second hat"));
    StoreLimits limits;
    limits.stallTimeoutMs = 1500;
    dialog->setLimits(limits);
    ASSERT_TRUE(loadAndWait(start(), EffectStore::WebViewId));
    QSignalSpy added(&core()->effects(), &core::facade::Effects::effectAdded);

    follow(QStringLiteral("/silent?i=1"));
    follow(QStringLiteral("/one.vzv?i=2"));
    follow(QStringLiteral("/two.vzv?i=3"));
    dialog->window()->close();
    ASSERT_TRUE(waitUntil([&] { return added.size() == 2; }));
    ASSERT_TRUE(waitUntil(
        [&] { return evaluate(QStringLiteral("Effect.calls.slice().sort().join(',')")) == QStringLiteral("1,2,3"); }));
    EXPECT_TRUE(calls().endsWith(QStringLiteral(",1"))) << "the silent one ends last: " << calls().toStdString();
}

// The store goes while a download waits for its answer: the download goes with it and nothing reaches the catalogue.
TEST_F(EffectStoreDownloads, TheStoreGoesWhileADownloadRuns)
{
    ASSERT_TRUE(loadAndWait(start(), EffectStore::WebViewId));
    QSignalSpy unsupported(&core()->effects(), &core::facade::Effects::unsupportedEffect);
    follow(QStringLiteral("/silent?i=1"));
    ASSERT_TRUE(waitUntil([&] { return store()->downloadsRunning() == 1 && requests().contains("/silent?i=1"); }));
    dialog.reset();
    settle(300);
    EXPECT_TRUE(unsupported.isEmpty());
}

} // namespace effect_store_test
