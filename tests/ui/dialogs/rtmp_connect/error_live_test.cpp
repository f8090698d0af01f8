// The live view's video panel on a real engine root shows the streaming error box when a service request fails:
// the web API stand-in answers the Twitch ingest lookup with the service's error, an HTTP error or the service's
// error with an address of another scheme. The box shows the service's message (the panel's own text when there is
// none) and a link only to a web page, which a real click opens in the browser while the box stays open. On an X
// display of its own: the offscreen platform opens no addresses.

#include "core/facade/facades.h"
#include "core/facade/streaming.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/settings.h"
#include "tests/support/fake_browser.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/common/dialog_fixture.h"
#include "tests/ui/interface_engine.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/rtmp_connect/error.h"
#include "ui/main/main_window.h"
#include "ui/video/video_panel.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace error_live_test {

using ui::dialogs::rtmp_connect::Error;

// The box the panel shows, wherever the main window put it.
Error* shownBox()
{
    for (QWidget* const widget : QApplication::allWidgets())
        if (auto* const box = qobject_cast<Error*>(widget))
            if (box->isVisible())
                return box;
    return nullptr;
}

// What the test saw of the box while it was shown.
struct Seen
{
    bool shown = false;
    QString message;
    bool link = false;
    QStringList opened; // what the browser was asked to open by a click on the link
    bool openAfterClick = false;
    bool closed = false;
};

class ErrorLive : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface();
        rtmp()->setTwitchToken(QStringLiteral("TW-LIVE-31d0"));
        dialogHost = ui::main::MainWindow::createDialogHost();
        dialogHost->windowWidget()->resize(640, 480);
        dialogHost->show();
        panel = std::make_unique<ui::video::VideoPanel>(core(), ui::video::VideoPanelConfig{true, false}, services(),
                                                        dialogHost->windowWidget());
        settle();
    }

    void TearDown() override
    {
        rtmp()->setTwitchToken(QString());
        panel.reset();
        dialogHost.reset();
        stopInterface();
    }

    static core::settings::Rtmp* rtmp() { return core::settings::globalSettings()->rtmp(); }

    // Starts the Twitch stream, whose lookup the stand-in fails; the box is looked at from inside its modal wait
    // (clickLink clicks the link first) and closed with its OK button.
    Seen failLookup(QJsonObject const& rule, bool clickLink, QString const& pictureName)
    {
        server.setScript(QJsonArray{rule});
        Seen seen;
        test_support::FakeBrowser const browser;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            Error* const box = shownBox();
            if (!box || seen.shown)
                return;
            seen.shown = true;
            QTest::qWait(100);
            auto* const message = box->findChild<ui::controls::PlainText*>();
            seen.message = message ? message->text() : QString();
            QLabel* const link = box->findChild<QLabel*>();
            seen.link = link != nullptr;
            if (!pictureName.isEmpty())
                test_support::keepPicture(dialog_test::picture(*box->window()), pictureName);
            if (link && clickLink) {
                // "Click here" leads the centred sentence.
                QFontMetrics const metrics(link->font());
                QString const sentence = QStringLiteral("Click here to learn possible solutions.");
                int const start = (link->width() - metrics.horizontalAdvance(sentence)) / 2;
                QPoint const at(start + metrics.horizontalAdvance(QStringLiteral("Click")) / 2,
                                metrics.height() / 2 + 1);
                QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, at);
                dialog_test::waitFor([&] { return !browser.opened().isEmpty(); });
                seen.opened = browser.opened();
                seen.openAfterClick = box->isVisible();
            }
            QPointer<Error> const alive(box);
            for (auto* const button : box->findChildren<ui::controls::FlatButton*>())
                if (button->text() == QLatin1String("OK"))
                    emit button->clicked(Qt::NoModifier);
            dialog_test::waitFor([&] { return !alive || !alive->isVisible(); });
            seen.closed = true;
        });
        poll.start();
        core()->streaming().account(core::facade::StreamingService::Twitch).activateStream();
        EXPECT_TRUE(dialog_test::waitFor([&] { return seen.closed; }));
        poll.stop();
        settle();
        EXPECT_EQ(shownBox(), nullptr);
        return seen;
    }

    test_support::WebApiServer server;
    std::unique_ptr<ui::main::MainWindow> dialogHost;
    std::unique_ptr<ui::video::VideoPanel> panel;
};

TEST_F(ErrorLive, AFailedServiceRequestShowsTheBox)
{
    auto const failure = [](QJsonObject const& data) {
        return QJsonObject{{"command", "get_stream_info"},
                           {"result", QJsonObject{{"status", "twitch_error"}, {"data", data}}}};
    };
    struct Row
    {
        char const* name;
        QJsonObject rule;
        QString message;
        bool link;
    } const rows[] = {
        {"service error with a help page",
         failure({{"message", "Your channel is suspended."}, {"url", "https://help.twitch.test/suspended"}}),
         "Your channel is suspended.", true},
        {"HTTP error",
         {{"command", "get_stream_info"}, {"status", 503}, {"text", "upstream timed out: 10.0.0.7:8443"}},
         "A network error has occurred.\nPlease check your Internet connection.",
         false},
        {"service error with another scheme", failure({{"message", "See the guide."}, {"url", "javascript:alert(1)"}}),
         "See the guide.", false},
        {"service error without a message", failure({}), "Unknown error.", false},
    };
    int n = 0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Seen const seen = failLookup(row.rule, row.link, n == 0 ? QStringLiteral("error_box_live_view") : QString());
        ++n;
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.message.toStdString(), row.message.toStdString());
        EXPECT_EQ(seen.link, row.link);
        if (row.link) {
            EXPECT_EQ(seen.opened, QStringList{QStringLiteral("https://help.twitch.test/suspended")});
            EXPECT_TRUE(seen.openAfterClick) << "the box stays open after the link";
        }
        EXPECT_EQ(core()->streaming().account(core::facade::StreamingService::Twitch).status(),
                  core::facade::StreamingServiceStatus::Idle);
    }
}

} // namespace error_live_test
