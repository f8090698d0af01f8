#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/facebook_twitch_fixture.h"
#include "ui/dialogs/rtmp_connect/twitch_server_box.h"

#include <QTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace fb_tw_test {

using ui::dialogs::rtmp_connect::TwitchServerBox;
using Servers = QMap<QString, QString>;

class TwitchServers : public FacebookTwitch
{
protected:
    TwitchServerBox* box(Servers const& given = {})
    {
        return shown(std::make_unique<TwitchServerBox>(streaming, given), QSize(400, 30));
    }

    // The timer is found by its object name. findChild() returns null when nothing matches, and
    // the callers dereference the result, so the name here and the one set in the box have to
    // change together.
    static QTimer* window(TwitchServerBox* box)
    {
        return box->findChild<QTimer*>(QStringLiteral("serverRequestWindow"));
    }

    void answerServers(QJsonArray const& servers) { server.answerSuccess(kServers, QJsonObject{{"servers", servers}}); }

    // Counts failed answers as well as good ones, which is what lets the error tests wait for an
    // answer that changes no row. Call it once per test and before the first request: a second
    // connection would count each answer twice, and a late one would miss answers.
    void countAnswers()
    {
        QObject::connect(streaming, &core::facade::Streaming::twitchServersReceived, streaming, [this] { ++answers; });
    }

    static void click(TwitchServerBox* box) { clickAt(box, box->rect().center()); }

    // Starts at zero in each test, because GoogleTest makes a new fixture object for every one.
    int answers = 0;
};

TEST_F(TwitchServers, AGivenListShowsAtOnceInNameOrderAndIsCachedForTheAccount)
{
    // Servers is a QMap, so the rows come in key order whatever order the list is written in:
    // "Asia" is row 0 although "US West" stands first here.
    TwitchServerBox* const first = box({{"US West", "rtmp://usw/app"}, {"Asia", "rtmp://as/app"}});
    EXPECT_EQ(rowTexts(*first), QStringList({"Asia", "US West"}));
    EXPECT_EQ(first->itemData(0).toString(), "rtmp://as/app");
    EXPECT_EQ(requestsOf(kServers), 0);

    // The next box without a list shows the cached one, for the same account only.
    EXPECT_EQ(rowTexts(*box()), QStringList({"Asia", "US West"}));
    rtmp().setTwitchToken(QStringLiteral("another account"));
    EXPECT_EQ(box()->count(), 0);
    // The literal is "tw-" followed by this test's name. If the test is renamed, change it here
    // too, or this becomes a third account and not a return to the first.
    rtmp().setTwitchToken(QStringLiteral("tw-AGivenListShowsAtOnceInNameOrderAndIsCachedForTheAccount"));
    // Coming back to the first account finds nothing: the cache held the other account's (empty) list.
    EXPECT_EQ(box()->count(), 0);
}

TEST_F(TwitchServers, ClicksOnAnEmptyBoxAskOncePerWindow)
{
    // The stand-in answers with an error, so that nothing ends the window's pending request early.
    server.setScript(QJsonArray{QJsonObject{{"command", kServers}, {"status", 500}, {"text", "down"}}});
    countAnswers();
    TwitchServerBox* const empty = box();
    // No window is open yet, so this click sends its request at once and starts the window.
    click(empty);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(window(empty)->isActive());
    click(empty);
    click(empty);
    // Two clicks inside the window: one more request, at its end.
    ASSERT_TRUE(waitUntil([&] { return requestsOf(kServers) == 2; }));
    // Waiting for the timer as well as the answers shows that the window after the second request
    // also ran out without a third one being sent.
    ASSERT_TRUE(waitUntil([&] { return answers >= 2 && !window(empty)->isActive(); }));
    EXPECT_EQ(requestsOf(kServers), 2);

    // A good answer inside the window clears the pending click: nothing is asked at its end.
    answerServers({serverRecord("EU", "rtmp://eu/app")});
    // The window has ended, so this is again a request sent at once, the third in all.
    click(empty);
    ASSERT_TRUE(waitUntil([&] { return empty->count() == 1; }));
    EXPECT_TRUE(window(empty)->isActive());
    click(empty); // the box is no longer empty: no pending request
    ASSERT_TRUE(waitUntil([&] { return !window(empty)->isActive(); }));
    EXPECT_EQ(requestsOf(kServers), 3);
}

TEST_F(TwitchServers, ARefillKeepsTheCurrentServerAndAnOpenPopup)
{
    countAnswers();
    answerServers({serverRecord("EU", "rtmp://eu/app"), serverRecord("US", "rtmp://us/app")});
    TwitchServerBox* const servers = box();
    servers->requestServers();
    ASSERT_TRUE(waitUntil([&] { return servers->count() == 2; }));
    // The rows are sorted by name, EU then US, so index 1 is "US", the server that every case
    // below expects to stay current.
    servers->setCurrentIndex(1);
    servers->showPopup();
    ASSERT_TRUE(waitUntil([&] { return servers->isPopupVisible(); }));

    struct Case
    {
        char const* name;
        QJsonArray answer;
        QStringList rows;
        QString current;
    };
    // The cases build on each other: each starts from the rows the one before it left. "US" moves
    // from row 1 to row 2 when Asia arrives, then back to row 1 with a new address when EU goes,
    // so the choice has to be followed by name, neither by index nor by address.
    Case const cases[] = {
        {"identical", {serverRecord("US", "rtmp://us/app"), serverRecord("EU", "rtmp://eu/app")}, {"EU", "US"}, "US"},
        {"one more",
         {serverRecord("EU", "rtmp://eu/app"), serverRecord("Asia", "rtmp://as/app"),
          serverRecord("US", "rtmp://us/app")},
         {"Asia", "EU", "US"},
         "US"},
        {"an address changed",
         {serverRecord("Asia", "rtmp://as/app"), serverRecord("US", "rtmps://us2/app")},
         {"Asia", "US"},
         "US"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        answerServers(c.answer);
        // Read before the request goes out, so that the wait below ends on this case's answer and
        // not on an earlier one.
        int const before = answers;
        int popupShows = 0;
        QObject::connect(servers, &ComboBox::popupShown, servers, [&] { ++popupShows; });
        servers->requestServers();
        ASSERT_TRUE(waitUntil([&] { return answers > before; }));
        QApplication::processEvents();
        EXPECT_EQ(rowTexts(*servers), c.rows);
        EXPECT_EQ(servers->currentText(), c.current);
        EXPECT_TRUE(servers->isPopupVisible());
        // An identical answer does not even hide and show the popup again.
        if (QLatin1String(c.name) == QLatin1String("identical"))
            EXPECT_EQ(popupShows, 0);
        // The lambda holds a reference to popupShows, which ends with this pass of the loop. Left
        // connected, it would write to a dead variable the next time the popup is shown.
        QObject::disconnect(servers, &ComboBox::popupShown, servers, nullptr);
    }
    // After the last case row 1 is US, and it carries the changed address: keeping the choice must
    // not keep the old data.
    EXPECT_EQ(servers->itemData(1).toString(), "rtmps://us2/app");
}

TEST_F(TwitchServers, BadAnswersLeaveTheListAndAreLogged)
{
    countAnswers();
    // One good row to begin with, so that a bad answer which cleared or replaced the list would be
    // noticed.
    answerServers({serverRecord("EU", "rtmp://eu/app")});
    TwitchServerBox* const servers = box();
    servers->requestServers();
    ASSERT_TRUE(waitUntil([&] { return servers->count() == 1; }));
    auto const cases = badAnswers({
        {"servers an object", successWith(QJsonObject{{"servers", QJsonObject()}})},
        {"servers empty", successWith(QJsonObject{{"servers", QJsonArray()}})},
        {"another scheme", successWith(QJsonObject{{"servers", QJsonArray{serverRecord("X", "http://x/app")}}})},
        {"a user in the address",
         successWith(QJsonObject{{"servers", QJsonArray{serverRecord("X", "rtmp://user:secret@x/app")}}})},
        {"no name", successWith(QJsonObject{{"servers", QJsonArray{serverRecord("", "rtmp://x/app")}}})},
    });
    for (BadAnswer const& c : cases) {
        SCOPED_TRACE(c.name);
        answerWith(kServers, c.rule);
        int const before = answers;
        // A failed ASSERT inside the lambda returns only from the lambda, so the checks after it
        // still run for that case.
        std::string const log = test_support::textLoggedBy([&] {
            servers->requestServers();
            ASSERT_TRUE(waitUntil([&] { return answers > before; }));
        });
        EXPECT_EQ(rowTexts(*servers), QStringList{"EU"});
        EXPECT_EQ(servers->itemData(0).toString(), "rtmp://eu/app");
        EXPECT_NE(log.find("Can't get server list by web api: "), std::string::npos) << log;
        // Matters for the case with a user in the address: the refusal is logged, but the password
        // must not appear in the log.
        EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    }

    // A good entry beside refused ones does not make the answer usable.
    SCOPED_TRACE("a good entry beside refused ones");
    // X has a scheme that is refused and Y has a user in its address, while Z alone would be
    // accepted. The box must still show only EU, so one bad entry rejects the whole answer instead
    // of being skipped.
    server.setScript(QJsonArray{QJsonObject{
        {"command", kServers},
        {"result", QJsonObject{{"status", "success"},
                               {"data", QJsonObject{{"servers", QJsonArray{serverRecord("X", "ftp://x/app"),
                                                                           serverRecord("Y", "rtmp://a:b@y/app"),
                                                                           serverRecord("Z", "rtmp://z/app")}}}}}}}});
    int const before = answers;
    servers->requestServers();
    ASSERT_TRUE(waitUntil([&] { return answers > before; }));
    EXPECT_EQ(rowTexts(*servers), QStringList{"EU"});
}

} // namespace fb_tw_test
