#pragma once

// The maker's web site as far as the connect page goes: connect_page_server.py on loopback with a page at
// "/streaming_services/5/" whose script keeps a counter through "vezmoraapp" and offers links of every kind, and
// the web site setting (its VZ_WEB_SITE override) pointed at it for the object's life.

#include "tests/support/eventually.h"
#include "tests/support/http_servers.h"
#include "tests/ui/themed_widgets.h"
#include "ui/connect_tab/webkit_browser.h"
#include "ui/controls/waiting_animation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace connect_site {

inline QString const kConnectPath = QStringLiteral("/streaming_services/5/");

// The page: the counter "visits" read, raised and stored again at every load, and one link of each kind.
inline QString standardPage()
{
    return QStringLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Compatible apps</title>
<style>body { font: 13px sans-serif; margin: 10px; background: #f4f6f8; color: #222; }
a { display: block; margin: 4px 0; }</style></head>
<body><h3>Compatible apps and websites</h3><p id="visits">no bridge</p>
<a id="self" href="/streaming_services/5/">This page again</a>
<a id="otherPath" href="/streaming_services/6/">Another page of the site</a>
<a id="otherQuery" href="/streaming_services/5/?theme=dark">This page with a query</a>
<a id="skype" href="/messengers/?vzct=skype">Skype</a>
<a id="elsewhere" href="https://example.test/apps">Another site</a>
<a id="file" href="file:///etc/hostname">A file</a>
<a id="custom" href="vzcustom:run">A custom scheme</a>
<a id="script" href="javascript:document.title='ran'">A script</a>
<script>
if (window.vezmoraapp) {
    var visits = parseInt(vezmoraapp.readStringValue("visits", "0"), 10) + 1;
    vezmoraapp.saveStringValue("visits", String(visits));
    document.getElementById("visits").textContent = "Visits: " + visits;
}
</script></body></html>)");
}

class ConnectSite
{
public:
    ConnectSite() : server("../ui/connect_tab/connect_page_server.py")
    {
        char const* const before = std::getenv("VZ_WEB_SITE");
        hadSite = before != nullptr;
        if (hadSite)
            savedSite = before;
        setenv("VZ_WEB_SITE", site().toUtf8().constData(), 1);
        writePage(kConnectPath, standardPage());
    }
    ~ConnectSite()
    {
        if (hadSite)
            setenv("VZ_WEB_SITE", savedSite.c_str(), 1);
        else
            unsetenv("VZ_WEB_SITE");
    }
    ConnectSite(ConnectSite const&) = delete;
    ConnectSite& operator=(ConnectSite const&) = delete;

    QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.port()); }
    QString address() const { return site() + kConnectPath; }

    // The page served at the path (a folder's path serves its index.html).
    void writePage(QString const& path, QString const& html)
    {
        QString file = folder() + QStringLiteral("/pages") + path;
        if (file.endsWith(QLatin1Char('/')))
            file += QStringLiteral("index.html");
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeFile(file, html);
    }
    // What the connect page's path answers instead of the page: a status, or a redirect; none of them: the page.
    void answerStatus(int status) { writeScript(QStringLiteral("status"), QString::number(status)); }
    void redirectTo(QString const& location) { writeScript(QStringLiteral("location"), location); }
    void answerPage()
    {
        QFile::remove(folder() + QStringLiteral("/status"));
        QFile::remove(folder() + QStringLiteral("/location"));
    }

    // The paths asked for, in order.
    QStringList requests() const
    {
        QFile file(folder() + QStringLiteral("/requests.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    int connectPageRequests() const { return requests().count(kConnectPath); }

private:
    QString folder() const { return QString::fromStdString(server.folder().string()); }
    void writeScript(QString const& name, QString const& text) { writeFile(folder() + QLatin1Char('/') + name, text); }
    static void writeFile(QString const& path, QString const& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(text.toUtf8());
    }

    test_support::PythonServer server;
    bool hadSite = false;
    std::string savedSite;
};

// Events handled until the condition holds or the time passes.
inline bool waitUntil(std::function<bool()> const& condition, int timeoutMs = 15000)
{
    return test_support::eventuallyRunningEvents(condition, timeoutMs);
}

// What a browser shows: the page, the waiting animation or the error picture.
enum class Shown
{
    Page,
    Waiting,
    Error,
    Other,
};

inline Shown shownBy(ui::connect_tab::WebkitBrowser& browser)
{
    bool const page = browser.findChild<QWebView*>()->isVisible();
    // The animation declares no meta-object of its own: findChild would take any widget for it.
    bool const waiting = test_support::descendantOfType<ui::controls::WaitingAnimation>(&browser)->isVisible();
    bool const error = test_support::descendantOfType<QLabel>(&browser)->isVisible();
    if (page && !waiting && !error)
        return Shown::Page;
    if (!page && waiting && !error)
        return Shown::Waiting;
    if (!page && !waiting && error)
        return Shown::Error;
    return Shown::Other;
}

inline QWebFrame* mainFrameOf(QWidget& browser)
{
    QWebView* const view = browser.findChild<QWebView*>();
    return view ? view->page()->mainFrame() : nullptr;
}

// The text of the element with the id in the page the browser shows; empty without one.
inline QString elementText(QWidget& browser, QString const& id)
{
    QWebFrame* const frame = mainFrameOf(browser);
    return frame ? frame->findFirstElement(QLatin1Char('#') + id).toPlainText() : QString();
}

} // namespace connect_site
