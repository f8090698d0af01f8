#include "core/facade/facades.h"
#include "core/facade/streaming.h"
#include "libcore/network/web/delay_filter.h"
#include "tests/libcore/network/web/notification/push_server.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/dialogs/rtmp_connect/rows_browser.h"
#include "tests/ui/dialogs/rtmp_connect/rows_feed.h"
#include "tests/ui/dialogs/rtmp_connect/rows_fixture.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/rtmp_connect/service_item.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace rtmp_rows_test {

using core::facade::StreamingAccount;
using core::facade::StreamingService;
using core::facade::StreamingServiceStatus;
using ui::dialogs::rtmp_connect::ServiceItem;

QJsonObject webAnswer(QString const& command, QJsonValue const& data)
{
    return QJsonObject{{"command", command}, {"result", QJsonObject{{"status", "success"}, {"data", data}}}};
}

// The service rows over the streaming facade's accounts. The web API stand-in is the web site and names the push
// stand-in as the token record; a sign-in ends when the push stand-in sends the service's notification, once the
// browser (the desktop opener, replaced) was asked to open the sign-in page.
class ServiceRows : public RowsFixture
{
protected:
    ServiceRows()
    {
        // The push client connects only when a sign-in asks it to; its waits between steps are cut short.
        core::network::web::setDelayFilter([](char const* what, int ms) {
            std::string const name(what);
            if (name == "push start")
                return 1 << 30;
            return name == "push handshake" ? ms : std::min(ms, 20);
        });
    }
    ~ServiceRows() override { core::network::web::setDelayFilter({}); }

    void SetUp() override
    {
        RowsFixture::SetUp();
        clearTokens();
    }

    void TearDown() override
    {
        rows.clear();
        for (StreamingAccount* const account : streaming().accounts())
            account->deactivateStream();
        waitFor([&] { return !rtmp().isLock(); }, 20000);
        clearTokens();
        RowsFixture::TearDown();
    }

    void clearTokens()
    {
        rtmp().setFacebookToken(QString());
        rtmp().setTwitchToken(QString());
        rtmp().setYoutubeToken(QString());
    }

    core::facade::Streaming& streaming() const { return root->facades.streaming(); }

    ServiceItem* serviceRow(StreamingService service)
    {
        return shown(std::make_unique<ServiceItem>(&streaming(), &streaming().account(service)));
    }

    // The token record, the sign-in's tokens and any rules of the test's own.
    void script(QJsonArray const& rules)
    {
        QJsonArray all{webAnswer("get_hmac_token", QJsonObject{{"url", push.url()},
                                                               {"token", "PUSH-RECORD-5521"},
                                                               {"exp_time", "2031-01-01T00:00:00Z"},
                                                               {"uid", "u-1"}}),
                       webAnswer("get_streaming_tokens",
                                 QJsonObject{{"login_token", "LOGIN-ONCE-3b7e"}, {"token", "SVC-TOKEN-91c4"}})};
        for (QJsonValue const& rule : rules)
            all.append(rule);
        api.setScript(all);
    }

    // Once the browser was asked for a page, the push stand-in ends the service's sign-in.
    void pushSignIn(QString const& command)
    {
        QFile::remove(PageOpener::openedFile());
        QString const opened = PageOpener::openedFile();
        push.setScript(QJsonObject{
            {"default",
             QJsonObject{{"steps", QJsonArray{QJsonObject{{"wait_text", 1}}, QJsonObject{{"wait_file", opened}},
                                              QJsonObject{{"send", QJsonObject{{"type", "service"},
                                                                               {"command", command}}}}}}}}});
    }

    static ui::controls::FlatButton* loginButton(QWidget* row)
    {
        return part<ui::controls::FlatButton>(row, "loginButton");
    }
    static ui::controls::IconedButton* logoutButton(QWidget* row)
    {
        return part<ui::controls::IconedButton>(row, "logoutButton");
    }

    test_support::WebApiServer api;
    test_support::PushServer push;
    PageOpener browser;
};

// Signed out: Login only under the pointer and no stream button; Login is refused while the sign-in runs; the push
// message signs in while the pointer is away, which leaves the new buttons hidden until it comes back; sign-out
// returns the row to Login.
TEST_F(ServiceRows, SignInThroughTheBrowserAndSignOut)
{
    struct Case
    {
        StreamingService service;
        char const* name;
        char const* icon;
        QString pushCommand;
    } const cases[] = {
        {StreamingService::Facebook, "Facebook", "RTMP/Facebook", QStringLiteral("get_stream_info")},
        {StreamingService::YouTube, "YouTube", "RTMP/YouTube", QStringLiteral("get_stream_info_youtube")},
        {StreamingService::Twitch, "Twitch", "RTMP/Twitch", QStringLiteral("get_stream_info_twitch")},
    };
    script({});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        pushSignIn(c.pushCommand);
        ServiceItem* const row = serviceRow(c.service);
        StreamingAccount& account = streaming().account(c.service);
        EXPECT_EQ(part<ui::controls::PlainText>(row, "serviceName")->text(), QLatin1String(c.name));
        // Not expandable in the lists: the description page is used instead.
        EXPECT_FALSE(part<ui::controls::IconedButton>(row, "expandButton")->isVisible());
        ASSERT_NE(loginButton(row), nullptr);
        EXPECT_EQ(loginButton(row)->text(), QStringLiteral("Login"));
        EXPECT_FALSE(loginButton(row)->isVisible());
        hover(row, true);
        EXPECT_TRUE(loginButton(row)->isVisible());
        EXPECT_FALSE(streamButton(row)->isVisible());
        EXPECT_EQ(row->createEditWidget(), nullptr);

        int const pagesBefore = browser.pages.size();
        click(loginButton(row));
        EXPECT_NE(account.status(), StreamingServiceStatus::Idle);
        EXPECT_FALSE(loginButton(row)->isEnabled());
        hover(row, false);
        ASSERT_TRUE(waitFor([&] { return account.hasToken() && logoutButton(row); }, 20000));
        settle();
        EXPECT_EQ(browser.pages.size(), pagesBefore + 1);
        EXPECT_EQ(loginButton(row), nullptr);
        EXPECT_FALSE(logoutButton(row)->isVisible());
        EXPECT_FALSE(streamButton(row)->isVisible());
        hover(row, true);
        EXPECT_TRUE(logoutButton(row)->isVisible());
        EXPECT_TRUE(part<ui::controls::IconedButton>(row, "editButton")->isVisible());
        EXPECT_TRUE(streamButton(row)->isVisible());
        EXPECT_EQ(streamButton(row)->text(), QStringLiteral("Stream"));
        EXPECT_TRUE(logoutButton(row)->isEnabled());

        QSignalSpy edits(row, &ServiceItem::editRequested);
        click(part<ui::controls::IconedButton>(row, "editButton"));
        EXPECT_EQ(edits.count(), 1);

        click(logoutButton(row));
        ASSERT_TRUE(waitFor([&] { return !account.hasToken() && loginButton(row); }));
        settle();
        EXPECT_TRUE(loginButton(row)->isVisible());
        EXPECT_TRUE(loginButton(row)->isEnabled());
        EXPECT_FALSE(streamButton(row)->isVisible());
        // A signed-out row still asks for its description page.
        row->openToEdit();
        EXPECT_EQ(edits.count(), 2);
        hover(row, false);
    }
    // One sign-in page each, on the web site with the login token.
    ASSERT_EQ(browser.pages.size(), 3);
    EXPECT_EQ(browser.pages[0].path(), QStringLiteral("/site/fbconnection"));
    EXPECT_EQ(browser.pages[1].path(), QStringLiteral("/site/youtubeconnection"));
    EXPECT_EQ(browser.pages[2].path(), QStringLiteral("/site/twitchconnection"));
    for (QUrl const& page : browser.pages)
        EXPECT_EQ(page.query(), QStringLiteral("token=LOGIN-ONCE-3b7e"));
}

// Streaming: the ingest lookup answers nginx; the button goes to its stop state with "Connecting...", then the
// running time; sign-out is disabled meanwhile; stopping shows "Disconnecting..." and "Stream" and nginx sees the
// publisher go. A second row of the same account shows the same.
TEST_F(ServiceRows, StreamsToTheAnsweredIngestWithSignOutDisabled)
{
    test_support::NginxRtmpServer nginx;
    BroadcastFeed feed(*root->root);
    script({webAnswer("get_stream_info", QJsonObject{{"stream_url", QString::fromStdString(nginx.url("live"))},
                                                     {"stream_key", "yt-row-key"},
                                                     {"stream_video_id", "vid-77"}})});
    rtmp().setYoutubeToken(QStringLiteral("SVC-TOKEN-91c4"));
    StreamingAccount& account = streaming().account(StreamingService::YouTube);
    ASSERT_TRUE(waitFor([&] { return account.hasToken(); }));
    ServiceItem* const row = serviceRow(StreamingService::YouTube);
    ServiceItem* const mirror = serviceRow(StreamingService::YouTube);
    QStringList texts;
    QObject::connect(&account, &StreamingAccount::statusChanged, row, [&] { texts << streamButton(row)->text(); });

    hover(row, true);
    click(streamButton(row));
    hover(row, false);
    EXPECT_EQ(streamButton(row)->activatedStateId(), 1);
    EXPECT_FALSE(logoutButton(row)->isEnabled());
    static QRegularExpression const time(QStringLiteral("^\\d\\d+:\\d\\d:0[1-9]$"));
    ASSERT_TRUE(waitFor([&] { return time.match(streamButton(row)->text()).hasMatch(); }, 20000))
        << nginx.errorLog() << " shown " << streamButton(row)->text().toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Connecting...")));
    EXPECT_TRUE(streamButton(row)->isVisible());
    EXPECT_FALSE(logoutButton(row)->isEnabled());
    settle();
    test_support::keepWidgetPicture(*row, QStringLiteral("rows_service_youtube_live_night_100"));
    EXPECT_EQ(streamButton(mirror)->activatedStateId(), 1);
    EXPECT_TRUE(time.match(streamButton(mirror)->text()).hasMatch());
    // Sign-out is refused while live, by the row and by the account.
    account.clearToken();
    QApplication::processEvents();
    EXPECT_TRUE(account.hasToken());

    texts.clear();
    hover(row, true);
    click(streamButton(row));
    ASSERT_TRUE(waitFor([&] { return account.status() == StreamingServiceStatus::Idle; }, 20000));
    QApplication::processEvents();
    EXPECT_TRUE(texts.contains(QStringLiteral("Disconnecting...")));
    EXPECT_EQ(streamButton(row)->text(), QStringLiteral("Stream"));
    EXPECT_EQ(streamButton(row)->activatedStateId(), 0);
    EXPECT_TRUE(logoutButton(row)->isEnabled());
    EXPECT_TRUE(nginx.waitForPublisherGone("yt-row-key")) << nginx.errorLog();
}

// Signed in, each row builds its editor in the row (each edit stored at once); the stream
// becoming wanted closes it, and so does signing out. Signed out there is none.
TEST_F(ServiceRows, InRowEditorClosesWhenTheStreamStartsAndOnSignOut)
{
    script({});
    for (StreamingService const service :
         {StreamingService::Facebook, StreamingService::YouTube, StreamingService::Twitch}) {
        SCOPED_TRACE(int(service));
        StreamingAccount& account = streaming().account(service);
        ServiceItem* const row = serviceRow(service);
        row->transToEditForm();
        EXPECT_FALSE(row->isEditForm());
        switch (service) {
        case StreamingService::Facebook:
            rtmp().setFacebookToken(QStringLiteral("SVC-TOKEN-91c4"));
            break;
        case StreamingService::YouTube:
            rtmp().setYoutubeToken(QStringLiteral("SVC-TOKEN-91c4"));
            break;
        case StreamingService::Twitch:
            rtmp().setTwitchToken(QStringLiteral("SVC-TOKEN-91c4"));
            break;
        }
        ASSERT_TRUE(waitFor([&] { return account.hasToken(); }));
        row->transToEditForm();
        ASSERT_TRUE(row->isEditForm());
        // The header stays above the editor.
        EXPECT_TRUE(part<ui::controls::PlainText>(row, "serviceName")->isVisible());
        // No ingest is answered: the lookup fails after the stream was wanted.
        account.activateStream();
        EXPECT_FALSE(row->isEditForm());
        ASSERT_TRUE(waitFor([&] { return !account.isStreamActive(); }, 20000));
        row->transToEditForm();
        ASSERT_TRUE(row->isEditForm());
        account.clearToken();
        ASSERT_TRUE(waitFor([&] { return !account.hasToken(); }));
        EXPECT_FALSE(row->isEditForm());
        EXPECT_NE(loginButton(row), nullptr);
    }
}

} // namespace rtmp_rows_test
