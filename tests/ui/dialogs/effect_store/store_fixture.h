#pragma once

// The effect store window on a real engine root and catalogue, its store played by a local web server (the download
// site setting points at it) and the desktop's browser by a recording xdg-open, on an X display of the test's own.

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/fake_browser.h"
#include "tests/support/http_servers.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/interface_engine.h"
#include "ui/controls/stacked_widget.h"
#include "ui/dialogs/effects/effect_store_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace effect_store_test {

using ui::dialogs::effects::EffectStore;
using ui::dialogs::effects::EffectStoreDialog;

// The store's start page: download links with and without a number, a plain link, one that opens a new window and
// one to another site; Effect.onDownloadEnding notes each call's argument ("none" without one) in Effect.calls.
inline QString storePage(QString const& title = QStringLiteral("Store"))
{
    return QStringLiteral("<html><head><meta charset='utf-8'><title>%1</title><script>"
                          "var Effect = {calls: [], onDownloadEnding: function(i) {"
                          "  Effect.calls.push(arguments.length ? String(i) : 'none'); }};"
                          "</script></head><body style='margin:0;font:16px sans-serif;background:#ffffff'>"
                          "<h2 style='margin:16px;color:#1a5f7a'>Effects</h2>"
                          "<p style='margin:16px'><a id='party' href='/hat.vzv?i=7'>Party hat</a></p>"
                          "<p style='margin:16px'><a id='word' href='/second.html?i=seven'>Not a number</a></p>"
                          "<p style='margin:16px'><a id='plain' href='/second.html'>More effects</a></p>"
                          "<p style='margin:16px'><a id='away' href='http://127.0.0.2:9/elsewhere'>Elsewhere</a></p>"
                          "<p style='margin:0'><a id='outside' target='_blank' href='https://example.org/help' "
                          "style='display:block;width:200px;height:60px;background:#cde'>Help</a></p>"
                          "</body></html>")
        .arg(title);
}

// Processes events, deferred deletions included, until the condition holds or the time is up.
inline bool waitUntil(std::function<bool()> const& condition, int timeoutMs = 15000)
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

class StoreTest : public ::testing::Test, public test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        server = std::make_unique<test_support::PythonServer>("../ui/dialogs/effect_store/store_server.py");
        qputenv("VZ_DOWNLOAD_SITE", site().toUtf8());
        qunsetenv("BROWSER");
        startInterface();
        writeFile(QStringLiteral("store.html"), storePage().toUtf8());
        writeFile(QStringLiteral("second.html"),
                  QByteArrayLiteral("<html><head><title>Second</title></head><body>second</body></html>"));
        dialog = std::make_unique<EffectStoreDialog>(&core()->effects());
    }

    void TearDown() override
    {
        dialog.reset();
        settle();
        stopInterface();
        server.reset();
        qunsetenv("VZ_DOWNLOAD_SITE");
    }

    QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(server->port()); }
    QUrl at(QString const& pathAndQuery) const { return QUrl(site() + pathAndQuery); }
    QUrl start() const { return at(QStringLiteral("/effects/store/?os=mac")); }

    void writeFile(QString const& name, QByteArray const& bytes)
    {
        QFile file(QString::fromStdString((server->folder() / "files").string()) + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The paths the server was asked for, in order.
    QStringList requests() const
    {
        QFile file(QString::fromStdString((server->folder() / "requests.log").string()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // One effect package, as the store serves them: the description and a thumbnail in a ZIP archive.
    QByteArray package(std::string const& name)
    {
        auto const scratch = folder.path() / ("package-" + name);
        std::filesystem::create_directories(scratch);
        std::string const json = "{\"version\": \"2\", \"name\": \"" + name +
                                 "\", \"author\": \"Jane\", \"subcategory\": \"Hats\", \"time\": \"4.7.2021\", "
                                 "\"type\": \"object\"}";
        QByteArray const thumbnail =
            effects_test::imageBytes(effects_test::filledImage(8, 6, QColor(200, 40, 40)), "PNG");
        auto const archive = scratch / "effect.vzv";
        effects_test::makeZips(
            {{archive, {{"effect.json", QByteArray::fromStdString(json)}, {"images/thumbnail/small.jpg", thumbnail}}}});
        return QByteArray::fromStdString(test_support::fileBytes(archive));
    }

    EffectStore* store() const { return dialog->window() ? dialog->window()->store() : nullptr; }
    QWebView* view() const { return store() ? store()->webView() : nullptr; }
    QWebFrame* frame() const { return view()->page()->mainFrame(); }
    QString evaluate(QString const& script) const { return frame()->evaluateJavaScript(script).toString(); }
    QString calls() const { return evaluate(QStringLiteral("Effect.calls.join(',')")); }

    // Loads the address and waits until the window shows the page with that id, its slide over.
    bool loadAndWait(QUrl const& url, int page)
    {
        dialog->load(url);
        return waitUntil([&] { return store()->currentPage() == page && !slideRunning(); });
    }
    bool slideRunning() const
    {
        auto* const pages = store()->findChild<ui::controls::StackedWidget*>();
        return pages && pages->currentWidget() && !pages->currentWidget()->isVisible();
    }

    // Clicks the link with the id through the page, as the user's click would reach the page.
    void clickLink(QString const& id)
    {
        QWebElement const link = frame()->findFirstElement(QStringLiteral("#") + id);
        ASSERT_FALSE(link.isNull()) << id.toStdString();
        QPoint const centre = link.geometry().center() - frame()->scrollPosition();
        QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    test_support::TempFolder folder;
    std::unique_ptr<test_support::PythonServer> server;
    std::unique_ptr<EffectStoreDialog> dialog;
    test_support::FakeBrowser const browser;
};

} // namespace effect_store_test
