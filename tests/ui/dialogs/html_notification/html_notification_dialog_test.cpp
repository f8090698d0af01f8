#include "tests/support/background_process.h"
#include "tests/support/fake_browser.h"
#include "tests/support/http_servers.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/dialogs/html_notification/html_notification_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace html_notification_dialog_test {

using ui::dialogs::HtmlNotificationDialog;

// The widget's Show events: how often the dialog was put on the screen.
class ShowCounter : public QObject
{
public:
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// Processes events, deferred deletions included (no event loop runs under the test), until the condition holds.
bool waitUntil(std::function<bool()> const& condition, int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void pause(int ms)
{
    waitUntil([] { return false; }, ms);
}

QWebView* viewOf(HtmlNotificationDialog& dialog)
{
    return dialog.findChild<QWebView*>();
}

QString evaluate(HtmlNotificationDialog& dialog, QString const& script)
{
    return viewOf(dialog)->page()->mainFrame()->evaluateJavaScript(script).toString();
}

// One web server of the pages the test writes, and what it was asked for.
class Pages
{
public:
    Pages() : server("../ui/dialogs/html_notification/pages_server.py") {}

    void write(QString const& name, QString const& html)
    {
        QFile file(QString::fromStdString((server.folder() / "pages").string()) + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html.toUtf8());
    }
    QString url(QString const& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server.port()).arg(path);
    }
    QStringList requests() const
    {
        QFile file(QString::fromStdString((server.folder() / "requests.log").string()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    test_support::PythonServer server;
};

class HtmlNotificationTest : public dialog_test::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        window->resize(800, 600);
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
    }

    // The system browser: a recording xdg-open first on PATH, with an empty list for each test.
    QStringList opened() const { return browser.opened(); }

    struct Outcome
    {
        int shows = 0;
        bool deleted = false;
    };

    // Makes a notification as the application does, loads the address and, once the dialog is on the screen, runs
    // the look inside its modal wait; returns when the dialog has been deleted (or after the time).
    Outcome run(QString const& url, QByteArray const& data, std::function<void(HtmlNotificationDialog&)> const& look,
                int loadTimeoutMs = HtmlNotificationDialog::defaultLoadTimeoutMs, QSize const& size = QSize(300, 200))
    {
        auto* const dialog = new HtmlNotificationDialog();
        dialog->setFixedSize(size);
        dialog->setLoadTimeoutMs(loadTimeoutMs);
        ShowCounter counter;
        dialog->installEventFilter(&counter);
        QPointer<HtmlNotificationDialog> alive(dialog);
        bool looked = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (looked || !alive || !alive->isVisible())
                return;
            looked = true;
            poll.stop();
            look(*alive);
        });
        poll.start();
        dialog->loadUrl(url, data);
        Outcome outcome;
        outcome.deleted = waitUntil([&] { return alive.isNull(); });
        outcome.shows = counter.shows;
        if (alive)
            delete alive.data();
        return outcome;
    }

    Pages origin;
    Pages otherOrigin;
    test_support::FakeBrowser const browser;
};

QString const dataPage = QStringLiteral(
    "<html><head><meta charset='utf-8'></head><body style='margin:0;background:#2b6cb0;color:white;"
    "font:16px sans-serif'><h3 style='margin:16px'>What's new</h3><p id='data' style='margin:16px'></p>"
    "<script>var d = qt_object.getData(); document.title = d; document.getElementById('data').textContent = d;"
    "</script></body></html>");

// The page reads the notification's data through the bridge, up to the first zero byte; a reload of the same page
// gets the bridge again and does not show the dialog a second time; closeNotification() closes and deletes it.
TEST_F(HtmlNotificationTest, ThePageReadsTheDataUpToANulAndClosingDeletesTheDialog)
{
    origin.write(QStringLiteral("data.html"), dataPage);
    QByteArray const data("Gr\xc3\xbc\xc3\x9f"
                          "e, Anna\0hidden tail",
                          26);
    QString const expected = QStringLiteral("Grüße, Anna");
    Outcome const outcome = run(origin.url(QStringLiteral("data.html")), data, [&](HtmlNotificationDialog& dialog) {
        EXPECT_EQ(viewOf(dialog)->title(), expected);
        EXPECT_EQ(dialog.getData(), expected);

        QSignalSpy loaded(viewOf(dialog)->page(), &QWebPage::loadFinished);
        viewOf(dialog)->page()->triggerAction(QWebPage::Reload);
        ASSERT_TRUE(waitUntil([&] { return loaded.size() >= 1; }));
        pause(200);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(viewOf(dialog)->title(), expected) << "the reloaded page has the bridge too";

        evaluate(dialog, QStringLiteral("qt_object.closeNotification()"));
    });
    EXPECT_TRUE(outcome.deleted);
    EXPECT_EQ(outcome.shows, 1) << "a second successful load does not show the dialog again";
}

// "left=" and "top=" place the dialog from the left and top edges of the area it is shown in, "right=" and
// "bottom=" from the far edges; an address without them centres it and leaves its position unset.
TEST_F(HtmlNotificationTest, PositionParametersOfTheAddressPlaceTheDialog)
{
    origin.write(QStringLiteral("placed.html"), QStringLiteral("<html><body>placed</body></html>"));
    struct Case
    {
        char const* query;
        int left, top, right, bottom; // expected gaps to the area's edges, -1 for centred on that axis
    } const cases[] = {
        {"?left=30&top=40", 30, 40, -1, -1},
        {"?right=20&bottom=10", -1, -1, 20, 10},
        {"", -1, -1, -1, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.query);
        Outcome const outcome =
            run(origin.url(QStringLiteral("placed.html") + QLatin1String(c.query)), {}, [&](HtmlNotificationDialog& d) {
                QRect const area = d.parentWidget()->rect();
                QRect const placed = d.geometry();
                int const left = placed.left() - area.left();
                int const top = placed.top() - area.top();
                int const right = area.right() - placed.right();
                int const bottom = area.bottom() - placed.bottom();
                EXPECT_EQ(placed.size(), QSize(300, 200));
                if (c.left >= 0)
                    EXPECT_EQ(left, c.left);
                if (c.top >= 0)
                    EXPECT_EQ(top, c.top);
                if (c.right >= 0)
                    EXPECT_EQ(right, c.right);
                if (c.bottom >= 0)
                    EXPECT_EQ(bottom, c.bottom);
                if (c.left < 0 && c.right < 0)
                    EXPECT_LE(std::abs(left - right), 1) << "centred across";
                if (c.top < 0 && c.bottom < 0)
                    EXPECT_LE(std::abs(top - bottom), 1) << "centred down";
                ui::common::DialogWidgetIndents const position = d.dialogPosition();
                EXPECT_EQ(position.left, c.left);
                EXPECT_EQ(position.top, c.top);
                EXPECT_EQ(position.right, c.right);
                EXPECT_EQ(position.bottom, c.bottom);
                d.closeNotification();
            });
        EXPECT_TRUE(outcome.deleted);
    }
}

// Clicked links go to the system browser when they are http or https addresses and nowhere else; the dialog stays
// on its page either way.
TEST_F(HtmlNotificationTest, OnlyWebLinksReachTheSystemBrowser)
{
    QString const elsewhere = otherOrigin.url(QStringLiteral("elsewhere.html"));
    struct Link
    {
        QString href;
        bool opened;
    } const links[] = {
        {elsewhere, true},
        {QStringLiteral("https://example.org/news?id=7"), true},
        {QStringLiteral("file:///etc/hostname"), false},
        {QStringLiteral("javascript:document.title='ran'"), false},
        {QStringLiteral("vezmora-custom://open?x=1"), false},
        {QStringLiteral("mailto:someone@example.org"), false},
    };
    QString html = QStringLiteral("<html><body style='margin:0'>");
    for (int i = 0; i < int(std::size(links)); ++i)
        html += QStringLiteral("<a id='l%1' href=\"%2\" style='display:block;height:30px'>link %1</a>")
                    .arg(i)
                    .arg(links[i].href);
    html += QStringLiteral("</body></html>");
    origin.write(QStringLiteral("links.html"), html);
    QString const page = origin.url(QStringLiteral("links.html"));

    Outcome const outcome = run(page, {}, [&](HtmlNotificationDialog& dialog) {
        QWebView* const view = viewOf(dialog);
        for (int i = 0; i < int(std::size(links)); ++i) {
            SCOPED_TRACE(links[i].href.toStdString());
            QWebElement const link = view->page()->mainFrame()->findFirstElement(QStringLiteral("#l%1").arg(i));
            ASSERT_FALSE(link.geometry().isEmpty());
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, link.geometry().center());
            pause(300);
            EXPECT_EQ(view->page()->mainFrame()->url().toString().toStdString(), page.toStdString())
                << "the dialog stays on its page";
        }
        // The opener runs as a process of its own.
        waitUntil([&] { return opened().size() >= 2; }, 5000);
        pause(300);
        dialog.closeNotification();
    });
    EXPECT_TRUE(outcome.deleted);
    QStringList expected;
    for (Link const& link : links)
        if (link.opened)
            expected << link.href;
    EXPECT_EQ(opened().join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_TRUE(otherOrigin.requests().isEmpty()) << "the dialog itself never went to the other origin";
}

// The spy reports to its own server what it sees of the bridge.
QString const spyPage = QStringLiteral(
    "<html><body>spy<script>new Image().src = '/report?seen=' + (typeof qt_object);</script></body></html>");

// A page of another origin, reached by a redirect of the notification address or by the page's own script, is
// refused: it is never shown with the bridge. The same redirect within the origin is followed and keeps it.
TEST_F(HtmlNotificationTest, AnotherOriginReachedByRedirectOrScriptIsRefused)
{
    origin.write(QStringLiteral("spy.html"), spyPage);
    otherOrigin.write(QStringLiteral("spy.html"), spyPage);
    origin.write(QStringLiteral("start.html"), QStringLiteral("<html><body>start</body></html>"));
    auto const reports = [](Pages const& pages) { return pages.requests().filter(QStringLiteral("/report")); };

    // Within the origin: the probe sees the bridge, so its silence below means something.
    Outcome const same = run(origin.url(QStringLiteral("redirect?to=") + origin.url(QStringLiteral("spy.html"))), {},
                             [&](HtmlNotificationDialog& dialog) {
                                 waitUntil([&] { return !reports(origin).isEmpty(); }, 5000);
                                 dialog.closeNotification();
                             });
    EXPECT_EQ(same.shows, 1);
    EXPECT_EQ(reports(origin).join(QLatin1Char(' ')).toStdString(), "/report?seen=object");

    Outcome const redirected =
        run(origin.url(QStringLiteral("redirect?to=") + otherOrigin.url(QStringLiteral("spy.html"))), {},
            [&](HtmlNotificationDialog& dialog) { dialog.closeNotification(); });
    pause(500);
    EXPECT_EQ(redirected.shows, 0) << "a page led to another origin is not shown";
    EXPECT_TRUE(redirected.deleted);
    for (QString const& report : reports(otherOrigin))
        EXPECT_EQ(report.toStdString(), "/report?seen=undefined");

    Outcome const scripted = run(origin.url(QStringLiteral("start.html")), {}, [&](HtmlNotificationDialog& dialog) {
        evaluate(dialog,
                 QStringLiteral("location.href = '%1'").arg(otherOrigin.url(QStringLiteral("spy.html?script"))));
        evaluate(
            dialog,
            QStringLiteral("window.location.assign('%1')").arg(otherOrigin.url(QStringLiteral("spy.html?assign"))));
        pause(800);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(viewOf(dialog)->page()->mainFrame()->url().toString().toStdString(),
                  origin.url(QStringLiteral("start.html")).toStdString());
        dialog.closeNotification();
    });
    EXPECT_EQ(scripted.shows, 1);
    EXPECT_TRUE(otherOrigin.requests().filter(QStringLiteral("?script")).isEmpty());
    EXPECT_TRUE(otherOrigin.requests().filter(QStringLiteral("?assign")).isEmpty());

    // A navigation within the origin that the server redirects elsewhere, while the dialog is shown: the redirect
    // is refused like any other navigation away, and the dialog stays on its page.
    Outcome const ledAway = run(origin.url(QStringLiteral("start.html")), {}, [&](HtmlNotificationDialog& dialog) {
        evaluate(dialog, QStringLiteral("location.href = '%1'")
                             .arg(origin.url(QStringLiteral("redirect?to=") +
                                             otherOrigin.url(QStringLiteral("spy.html?led")))));
        waitUntil([&] { return !origin.requests().filter(QStringLiteral("led")).isEmpty(); }, 5000);
        pause(500);
        EXPECT_EQ(viewOf(dialog)->page()->mainFrame()->url().toString().toStdString(),
                  origin.url(QStringLiteral("start.html")).toStdString());
        dialog.closeNotification();
    });
    EXPECT_TRUE(ledAway.deleted);
    EXPECT_FALSE(origin.requests().filter(QStringLiteral("led")).isEmpty()) << "the navigation was tried";
    EXPECT_TRUE(otherOrigin.requests().filter(QStringLiteral("led")).isEmpty());
}

// A notification that cannot be shown does not stay behind: a refused connection, a server that never answers
// (dropped when the load time is up), a page that closes itself while it loads.
TEST_F(HtmlNotificationTest, NotificationsThatNeverShowAreDeleted)
{
    test_support::SilentServer silent;
    origin.write(QStringLiteral("early.html"),
                 QStringLiteral("<html><body><script>qt_object.closeNotification();</script>bye</body></html>"));
    struct Case
    {
        char const* name;
        QString url;
    } const cases[] = {
        {"connection refused", QStringLiteral("http://127.0.0.1:%1/page.html").arg(test_support::freeLoopbackPort())},
        {"never answers", QStringLiteral("http://127.0.0.1:%1/page.html").arg(silent.port())},
        {"closes itself while loading", origin.url(QStringLiteral("early.html"))},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        bool looked = false;
        Outcome const outcome = run(
            c.url, {},
            [&](HtmlNotificationDialog& dialog) {
                looked = true;
                dialog.close();
            },
            500);
        EXPECT_TRUE(outcome.deleted);
        EXPECT_EQ(outcome.shows, 0);
        EXPECT_FALSE(looked);
    }
}

// Pictures of the notification over the main window in both themes, at 100 % and at twice the pixels.
TEST_F(HtmlNotificationTest, PicturesInBothThemes)
{
    origin.write(QStringLiteral("data.html"), dataPage);
    for (test_support::StandardThemeCase const& theme : test_support::standardThemes()) {
        SCOPED_TRACE(theme.name);
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        QApplication::processEvents();
        Outcome const outcome = run(
            origin.url(QStringLiteral("data.html?left=40&top=40")), QByteArray("Three new effects are waiting"),
            [&](HtmlNotificationDialog& dialog) {
                pause(200);
                QString const name = QStringLiteral("html_notification_%1").arg(QLatin1String(theme.name));
                test_support::keepPicture(dialog_test::picture(*window), name);
                QImage twice(window->size() * 2, QImage::Format_ARGB32);
                twice.setDevicePixelRatio(2);
                twice.fill(Qt::black);
                window->render(&twice);
                test_support::keepPicture(twice, name + QStringLiteral("_200"));
                dialog.closeNotification();
            },
            HtmlNotificationDialog::defaultLoadTimeoutMs, QSize(360, 160));
        EXPECT_EQ(outcome.shows, 1);
    }
}

} // namespace html_notification_dialog_test
