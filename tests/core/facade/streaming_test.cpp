// The streaming facade on a real engine root: each account follows its service wrapper of the broadcast manager
// (token state, status, the stream wanted, YouTube's categories across a sign-out), the descriptions are the RTMP
// settings' values in the facade's enumerations, and the editors' requests go to the web API stand-in with the
// stored token and come back under their tickets, every answer checked whole. No token reaches the log.

#include "core/facade/streaming.h"

#include "core/facade/facades.h"
#include "libcore/network/web/api/base_command.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/streaming_facebook.h"
#include "libcore/settings/streaming_twitch.h"
#include "libcore/settings/streaming_youtube.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace streaming_facade_test {

using core::facade::FacebookDestination;
using core::facade::FacebookDestinations;
using core::facade::FacebookDestinationType;
using core::facade::StreamingAccount;
using core::facade::StreamingService;
using core::facade::StreamingServiceStatus;
namespace web = core::network::web::api;

// An upper limit and not a delay: the waits return as soon as their condition holds, so a generous
// value costs time only when a test fails.
constexpr int generousMs = 20000;

// The three texts differ from each other and from ordinary log words, so that a token sent for the
// wrong service, or one found in the log, is unmistakable.
QString const kFacebookToken = QStringLiteral("FB-SECRET-a41c77");
QString const kTwitchToken = QStringLiteral("TW-SECRET-7f3a19");
QString const kYoutubeToken = QStringLiteral("YT-SECRET-c0de52");

QJsonObject success(QString const& command, QJsonValue const& data)
{
    return QJsonObject{{"command", command}, {"result", QJsonObject{{"status", "success"}, {"data", data}}}};
}

class StreamingFacade : public ::testing::Test
{
protected:
    // The constructor's body runs after the members are built, so the facade already exists and
    // sees the tokens go. Without this, a token left by an earlier test would break checks such as
    // the first hasToken() below.
    StreamingFacade()
    {
        rtmp()->setFacebookToken(QString());
        rtmp()->setTwitchToken(QString());
        rtmp()->setYoutubeToken(QString());
    }
    // This body runs before the members are destroyed, so the engine and the settings are still
    // there to take the change.
    ~StreamingFacade() override
    {
        rtmp()->setFacebookToken(QString());
        rtmp()->setTwitchToken(QString());
        rtmp()->setYoutubeToken(QString());
    }

    static core::settings::Rtmp* rtmp() { return core::settings::globalSettings()->rtmp(); }

    // The data of each request of that command word the stand-in received.
    std::vector<QJsonObject> sent(QString const& command) const
    {
        // The data sits at command.data in the request. QJson gives an empty object for a missing
        // step, so a malformed request shows as a wrong value in the test and not as a crash.
        std::vector<QJsonObject> found;
        for (test_support::WebApiRequest const& request : server.requests())
            if (request.command() == command)
                found.push_back(request.json().value("command").toObject().value("data").toObject());
        return found;
    }

    // Counts the signals since the spy was made or last cleared, and accepts more than asked for.
    // A test that needs an exact number checks count() afterwards.
    static bool waitFor(QSignalSpy& spy, int count = 1)
    {
        return test_support::eventuallyRunningEvents([&] { return spy.count() >= count; }, generousMs);
    }

    test_support::WebApiServer server;
    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::facade::Streaming& streaming = facades.streaming();
};

TEST_F(StreamingFacade, AccountsAreListedFacebookYoutubeTwitch)
{
    QVector<StreamingAccount*> const accounts = streaming.accounts();
    ASSERT_EQ(accounts.size(), 3);
    EXPECT_EQ(accounts[0]->service(), StreamingService::Facebook);
    EXPECT_EQ(accounts[1]->service(), StreamingService::YouTube);
    EXPECT_EQ(accounts[2]->service(), StreamingService::Twitch);
    // Addresses are compared: account() has to give the very object in the list, or a connection
    // made to one would miss the signals of the other.
    for (StreamingAccount* const account : accounts)
        EXPECT_EQ(&streaming.account(account->service()), account);
}

// A token stored by any path is the account's at once and signalled; a sign-out forgets it in the store too.
TEST_F(StreamingFacade, TokenStateFollowsTheStoreAndSignOut)
{
    // Pointers to the setter and getter let the same steps run for the three services, and let the
    // token be stored without going through the account.
    struct Row
    {
        StreamingService service;
        void (core::settings::Rtmp::*set)(QString const&);
        QString (core::settings::Rtmp::*get)() const;
    } const rows[] = {
        {StreamingService::Facebook, &core::settings::Rtmp::setFacebookToken, &core::settings::Rtmp::facebookToken},
        {StreamingService::YouTube, &core::settings::Rtmp::setYoutubeToken, &core::settings::Rtmp::youtubeToken},
        {StreamingService::Twitch, &core::settings::Rtmp::setTwitchToken, &core::settings::Rtmp::twitchToken},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(int(row.service));
        StreamingAccount& account = streaming.account(row.service);
        EXPECT_FALSE(account.hasToken());
        // Made before the token is stored, because the signal may come during the setter call
        // itself.
        QSignalSpy tokens(&account, &StreamingAccount::tokenStateChanged);
        (rtmp()->*row.set)(QStringLiteral("TOKEN-%1").arg(int(row.service)));
        ASSERT_TRUE(waitFor(tokens));
        EXPECT_TRUE(tokens.last().at(0).toBool());
        EXPECT_TRUE(account.hasToken());

        // Without this the signal of the sign-in would already satisfy the next wait, and the
        // checks of the sign-out could run too early.
        tokens.clear();
        account.clearToken();
        ASSERT_TRUE(waitFor(tokens));
        EXPECT_FALSE(tokens.last().at(0).toBool());
        EXPECT_FALSE(account.hasToken());
        // Read from the settings and not from the account, to show that clearToken reaches the
        // store.
        EXPECT_TRUE((rtmp()->*row.get)().isEmpty());
        EXPECT_EQ(account.status(), StreamingServiceStatus::Idle);
    }
}

// Starting a stream looks the ingest up: Requesting while it runs, a failed lookup ends in Idle with the stream no
// longer wanted and the service's failure reported; a sign-in asked for meanwhile sends nothing more.
TEST_F(StreamingFacade, FailedIngestLookupEndsIdle)
{
    // The delay keeps the lookup open while the checks and the repeated calls below run in the
    // middle of it. The failure is one reported by the service inside an answer, not a broken
    // connection.
    server.setScript(
        QJsonArray{QJsonObject{{"command", "get_stream_info"},
                               {"delay", 0.3},
                               {"result", QJsonObject{{"status", "twitch_error"}, {"message", "Channel suspended"}}}}});
    rtmp()->setTwitchToken(kTwitchToken);
    StreamingAccount& twitch = streaming.account(StreamingService::Twitch);
    // The spies come before activateStream because the first change happens inside that call.
    QSignalSpy statuses(&twitch, &StreamingAccount::statusChanged);
    QSignalSpy wanted(&twitch, &StreamingAccount::streamingStateChanged);
    QSignalSpy failed(&facades.outputs(), &core::facade::Outputs::streamingServiceFailed);

    twitch.activateStream();
    // No events have run since the call, so the wanted state and the Requesting status have to be
    // set before activateStream returns.
    EXPECT_TRUE(twitch.isStreamActive());
    EXPECT_EQ(twitch.status(), StreamingServiceStatus::Requesting);
    // Both calls come while the lookup is under way. Neither may start another, which the count of
    // requests at the end of the test shows.
    twitch.login();
    twitch.activateStream();
    ASSERT_TRUE(waitFor(failed));
    // Waited for separately from the failure signal, so that the test does not depend on which of
    // the two comes first.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return twitch.status() == StreamingServiceStatus::Idle; },
                                                      generousMs));
    EXPECT_FALSE(twitch.isStreamActive());
    EXPECT_EQ(twitch.durationMs(), 0);
    // The first and the last change are fixed and any in between are left open: Requesting comes
    // first and Idle last.
    ASSERT_GE(statuses.count(), 2);
    EXPECT_EQ(statuses.first().at(0).value<StreamingServiceStatus>(), StreamingServiceStatus::Requesting);
    EXPECT_EQ(statuses.last().at(0).value<StreamingServiceStatus>(), StreamingServiceStatus::Idle);
    ASSERT_GE(wanted.count(), 2);
    EXPECT_TRUE(wanted.first().at(0).toBool());
    EXPECT_FALSE(wanted.last().at(0).toBool());
    // Two calls of activateStream and one login, but a single lookup sent.
    EXPECT_EQ(sent(QStringLiteral("get_stream_info")).size(), 1u);
}

// The categories come with the YouTube lookup object, which a sign-out replaces: the account follows the new one.
TEST_F(StreamingFacade, YoutubeCategoriesSurviveASignOut)
{
    // Listed with "20" before "10" on purpose or not, the order is of no matter to the comparison
    // below: a QMap sorts by key, so only the pairs of ID and name count.
    QJsonArray const categories{QJsonObject{{"id", "20"}, {"name", "Gaming"}},
                                QJsonObject{{"id", "10"}, {"name", "Music"}}};
    server.setScript(
        QJsonArray{success("get_video_categories_from_youtube", QJsonObject{{"video_categories", categories}})});
    StreamingAccount& youtube = streaming.account(StreamingService::YouTube);
    EXPECT_TRUE(streaming.account(StreamingService::Twitch).videoCategories().isEmpty());
    // The second round is the one that tests the replacement. The sign-out at the end of round 0
    // swaps the lookup object, and an account still listening to the old one would get no
    // completion signal in round 1.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        rtmp()->setYoutubeToken(kYoutubeToken);
        // A new spy for each round, so that the completion of round 0 cannot stand for that of
        // round 1.
        QSignalSpy complete(&youtube, &StreamingAccount::videoCategoriesRequestComplete);
        youtube.requestVideoCategories();
        ASSERT_TRUE(waitFor(complete));
        EXPECT_TRUE(complete.last().at(0).toBool());
        QMap<QString, QString> const expected{{"20", "Gaming"}, {"10", "Music"}};
        EXPECT_EQ(youtube.videoCategories(), expected);
        youtube.clearToken();
        EXPECT_TRUE(youtube.videoCategories().isEmpty()) << "a new lookup object knows none";
    }
}

// The descriptions are the settings' values in the facade's words both ways; a value held signals nothing, one
// outside its enumeration is refused.
TEST_F(StreamingFacade, DescriptionsAreTheStoredSettings)
{
    core::facade::YoutubeDescription& youtube = streaming.youtube();
    core::settings::rtmp::Youtube* const youtubeSettings = rtmp()->getYoutubeSettings();
    // Four changes are tried and two signals expected: Private counts, Private again is already
    // held, 9 is outside the enumeration, and Unlisted, set in the settings, counts.
    QSignalSpy privacy(&youtube, &core::facade::YoutubeDescription::privacyChanged);
    youtube.setPrivacy(core::facade::YoutubePrivacy::Private);
    EXPECT_EQ(youtubeSettings->privacy(), web::YoutubePrivacy::Private);
    youtube.setPrivacy(core::facade::YoutubePrivacy::Private);
    youtube.setPrivacy(static_cast<core::facade::YoutubePrivacy>(9));
    EXPECT_EQ(youtubeSettings->privacy(), web::YoutubePrivacy::Private);
    // Set beneath the facade, which still has to signal it, translated into its own enumeration.
    youtubeSettings->setPrivacy(web::YoutubePrivacy::Unlisted);
    ASSERT_EQ(privacy.count(), 2);
    EXPECT_EQ(privacy.at(0).at(0).value<core::facade::YoutubePrivacy>(), core::facade::YoutubePrivacy::Private);
    EXPECT_EQ(privacy.at(1).at(0).value<core::facade::YoutubePrivacy>(), core::facade::YoutubePrivacy::Unlisted);
    youtube.setMadeForKids(core::facade::YoutubeMadeForKids::NotMadeForKids);
    EXPECT_EQ(youtubeSettings->madeForKids(), web::YoutubeMadeForKids::NotMadeForKids);
    youtube.setTitle(QStringLiteral("Morning show"));
    EXPECT_EQ(youtubeSettings->title(), QStringLiteral("Morning show"));

    core::facade::FacebookDescription& facebook = streaming.facebook();
    core::settings::rtmp::Facebook* const facebookSettings = rtmp()->getFacebookSettings();
    QSignalSpy types(&facebook, &core::facade::FacebookDescription::destinationTypeChanged);
    QSignalSpy destinations(&facebook, &core::facade::FacebookDescription::destinationChanged);
    facebook.setCurrentDestinationType(FacebookDestinationType::Page);
    // The two sides use different words for the same thing: the facade's Page is the web API's
    // Accounts.
    EXPECT_EQ(facebookSettings->currentDestinationType(), web::facebook::StreamDestinationType::Accounts);
    // The refused value must leave Page in place and give no signal; types is expected to count 1
    // at the end.
    facebook.setCurrentDestinationType(static_cast<FacebookDestinationType>(7));
    EXPECT_EQ(facebook.currentDestinationType(), FacebookDestinationType::Page);
    facebook.setCurrentDestination(FacebookDestination{"p-1", "My page"});
    // The same ID and name again: a value already held, so destinations stays at one signal.
    facebook.setCurrentDestination(FacebookDestination{"p-1", "My page"});
    EXPECT_EQ(facebookSettings->currentDestination().id, QStringLiteral("p-1"));
    facebook.setPrivacy(core::facade::FacebookPrivacy::OnlyMe);
    EXPECT_EQ(facebookSettings->privacy(), web::facebook::Privacy::Self);
    EXPECT_EQ(types.count(), 1);
    ASSERT_EQ(destinations.count(), 1);
    EXPECT_EQ(destinations.at(0).at(0).value<FacebookDestination>(), (FacebookDestination{"p-1", "My page"}));

    core::facade::TwitchDescription& twitch = streaming.twitch();
    QSignalSpy servers(&twitch, &core::facade::TwitchDescription::serverChanged);
    twitch.setServer(QStringLiteral("Frankfurt"), QStringLiteral("rtmp://fra.twitch.test/app"));
    // The repeated name and address make no second signal, as with the other descriptions.
    twitch.setServer(QStringLiteral("Frankfurt"), QStringLiteral("rtmp://fra.twitch.test/app"));
    EXPECT_EQ(rtmp()->getTwitchSettings()->getServerName(), QStringLiteral("Frankfurt"));
    EXPECT_EQ(twitch.serverUrl(), QStringLiteral("rtmp://fra.twitch.test/app"));
    EXPECT_EQ(servers.count(), 1);
}

// The Facebook destinations: groups, events and pages in that order, entries without an id left out; an answer
// of the wrong shape or a failed request gives its error and no list.
TEST_F(StreamingFacade, FacebookDestinationsAreCheckedWhole)
{
    rtmp()->setFacebookToken(kFacebookToken);
    // The second group has an empty ID and must be dropped without spoiling the answer. The
    // "events" key is absent altogether, which has to give an empty list of events and not an
    // error.
    QJsonObject const good{
        {"groups", QJsonArray{QJsonObject{{"id", "g-1"}, {"name", "Choir"}}, QJsonObject{{"id", ""}, {"name", "x"}}}},
        {"accounts", QJsonArray{QJsonObject{{"id", "p-9"}, {"name", "Shop"}}}}};
    // Each row pairs one scripted rule with the error code it has to become. An HTTP status of 500
    // is a network error, while an answer that arrives but cannot be read, or has a wrong type at
    // any depth, is an invalid response.
    struct Row
    {
        char const* name;
        QJsonObject rule;
        int error;
    } const rows[] = {
        {"good", success("get_social_pages", good), web::Success},
        {"500", {{"command", "get_social_pages"}, {"status", 500}, {"text", "oops"}}, web::NetworkError},
        {"not JSON", {{"command", "get_social_pages"}, {"text", "<html>"}}, web::InvalidServerResponse},
        {"groups a text", success("get_social_pages", QJsonObject{{"groups", "x"}}), web::InvalidServerResponse},
        {"entry a number", success("get_social_pages", QJsonObject{{"events", QJsonArray{5}}}),
         web::InvalidServerResponse},
        {"id a number", success("get_social_pages", QJsonObject{{"accounts", QJsonArray{QJsonObject{{"id", 12}}}}}),
         web::InvalidServerResponse},
        {"data an array", success("get_social_pages", QJsonArray{}), web::InvalidServerResponse},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        server.setScript(QJsonArray{row.rule});
        // Forgets the requests of the rows before, so that the size of 1 below speaks of this row
        // alone.
        server.clearRequests();
        QSignalSpy received(&streaming, &core::facade::Streaming::facebookDestinationsReceived);
        // 0 would mean that no request was made. The ticket is returned first and comes back as
        // the signal's first argument, followed by the error and the list.
        int const ticket = streaming.requestFacebookDestinations();
        ASSERT_NE(ticket, 0);
        ASSERT_TRUE(waitFor(received));
        ASSERT_EQ(received.count(), 1);
        EXPECT_EQ(received.at(0).at(0).toInt(), ticket);
        EXPECT_EQ(received.at(0).at(1).toInt(), row.error);
        auto const destinations = received.at(0).at(2).value<FacebookDestinations>();
        ASSERT_EQ(sent("get_social_pages").size(), 1u);
        EXPECT_EQ(sent("get_social_pages")[0].value("token").toString(), kFacebookToken);
        // On failure the list must be empty: nothing usable is picked out of a bad answer.
        if (row.error != web::Success) {
            EXPECT_TRUE(destinations.isEmpty());
            continue;
        }
        // All three types are expected, in this order, even when one has no entries. The
        // "accounts" of the answer turn up as Page.
        FacebookDestinations const expected{
            {FacebookDestinationType::Group, {FacebookDestination{"g-1", "Choir"}}},
            {FacebookDestinationType::Event, {}},
            {FacebookDestinationType::Page, {FacebookDestination{"p-9", "Shop"}}},
        };
        EXPECT_EQ(destinations, expected);
    }
}

// Twitch's games and ingest servers: the answer's values, or the error and nothing for any answer that is not
// wholly of the right shape, an ingest address of another scheme or with user info among them.
TEST_F(StreamingFacade, TwitchAnswersAreCheckedWhole)
{
    rtmp()->setTwitchToken(kTwitchToken);
    // Serves the good row whole, and lends its first entry to the row with the wrong scheme. That
    // row expects no servers at all, so one bad entry costs the good one beside it too. Both rtmp
    // and rtmps are accepted.
    QJsonArray const twoServers{QJsonObject{{"name", "Frankfurt"}, {"url", "rtmp://fra.twitch.test/app"}},
                                QJsonObject{{"name", "Amsterdam"}, {"url", "rtmps://ams.twitch.test/app"}}};
    // One table for two kinds of request. A row fills only the field of its own kind, and a
    // failing row leaves both empty, which is then the expected result. An empty game name is
    // merely skipped, so "Chess", "" and "Checkers" give two games, whereas an entry that is not
    // text fails the whole answer.
    struct Row
    {
        char const* name;
        QJsonObject rule;
        int error;
        QStringList games;              // for a games answer
        QMap<QString, QString> servers; // for a servers answer
    } const rows[] = {
        {"games",
         success("get_game_from_twitch", QJsonObject{{"games", QJsonArray{"Chess", "", "Checkers"}}}),
         web::Success,
         {"Chess", "Checkers"},
         {}},
        {"games of wrong types",
         success("get_game_from_twitch", QJsonObject{{"games", QJsonArray{1, QJsonValue(), QJsonObject{}}}}),
         web::InvalidServerResponse,
         {},
         {}},
        {"games an object",
         success("get_game_from_twitch", QJsonObject{{"games", QJsonObject{}}}),
         web::InvalidServerResponse,
         {},
         {}},
        {"games 500",
         {{"command", "get_game_from_twitch"}, {"status", 500}, {"text", "no"}},
         web::NetworkError,
         {},
         {}},
        {"servers",
         success("get_list_servers_from_twitch", QJsonObject{{"servers", twoServers}}),
         web::Success,
         {},
         {{"Frankfurt", "rtmp://fra.twitch.test/app"}, {"Amsterdam", "rtmps://ams.twitch.test/app"}}},
        {"servers an object",
         success("get_list_servers_from_twitch", QJsonObject{{"servers", QJsonObject{}}}),
         web::InvalidServerResponse,
         {},
         {}},
        {"server url a number",
         success("get_list_servers_from_twitch",
                 QJsonObject{{"servers", QJsonArray{QJsonObject{{"name", "Oslo"}, {"url", 5}}}}}),
         web::InvalidServerResponse,
         {},
         {}},
        {"server of another scheme",
         success("get_list_servers_from_twitch",
                 QJsonObject{{"servers", QJsonArray{twoServers[0],
                                                    QJsonObject{{"name", "Oslo"}, {"url", "http://osl.test/app"}}}}}),
         web::InvalidServerResponse,
         {},
         {}},
        {"server with user info",
         success(
             "get_list_servers_from_twitch",
             QJsonObject{{"servers", QJsonArray{QJsonObject{{"name", "Oslo"}, {"url", "rtmp://me:pw@osl.test/app"}}}}}),
         web::InvalidServerResponse,
         {},
         {}},
        {"servers not JSON",
         {{"command", "get_list_servers_from_twitch"}, {"text", "{\"result\":"}},
         web::InvalidServerResponse,
         {},
         {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        server.setScript(QJsonArray{row.rule});
        server.clearRequests();
        // The rule's command word decides which request the row makes, so the rule and the call
        // cannot drift apart.
        bool const games = row.rule.value("command").toString() == QLatin1String("get_game_from_twitch");
        if (games) {
            QSignalSpy received(&streaming, &core::facade::Streaming::twitchGamesReceived);
            int const ticket = streaming.requestTwitchGames(QStringLiteral("Ch"));
            ASSERT_NE(ticket, 0);
            ASSERT_TRUE(waitFor(received));
            ASSERT_EQ(received.count(), 1);
            EXPECT_EQ(received.at(0).at(0).toInt(), ticket);
            EXPECT_EQ(received.at(0).at(1).toInt(), row.error);
            // The text searched for comes back with the answer, which lets an editor drop results
            // for text the user has since changed.
            EXPECT_EQ(received.at(0).at(2).toString(), QStringLiteral("Ch"));
            EXPECT_EQ(received.at(0).at(3).toStringList(), row.games);
            ASSERT_EQ(sent("get_game_from_twitch").size(), 1u);
            EXPECT_EQ(sent("get_game_from_twitch")[0].value("token").toString(), kTwitchToken);
            // The token and the search text travel together in the request's data.
            EXPECT_EQ(sent("get_game_from_twitch")[0].value("game").toString(), QStringLiteral("Ch"));
        } else {
            QSignalSpy received(&streaming, &core::facade::Streaming::twitchServersReceived);
            int const ticket = streaming.requestTwitchServers();
            ASSERT_NE(ticket, 0);
            ASSERT_TRUE(waitFor(received));
            ASSERT_EQ(received.count(), 1);
            EXPECT_EQ(received.at(0).at(0).toInt(), ticket);
            EXPECT_EQ(received.at(0).at(1).toInt(), row.error);
            // The extra parentheses are needed: without them the comma in QMap<QString, QString>
            // would split the macro's arguments.
            EXPECT_EQ((received.at(0).at(2).value<QMap<QString, QString>>()), row.servers);
            ASSERT_EQ(sent("get_list_servers_from_twitch").size(), 1u);
            EXPECT_EQ(sent("get_list_servers_from_twitch")[0].value("token").toString(), kTwitchToken);
        }
    }
}

// Several requests under way at once: each answered once, under its own ticket, with what it asked for.
TEST_F(StreamingFacade, TicketsTellConcurrentAnswersApart)
{
    // One rule for the games command serves both games requests, so their answers are alike and
    // only the ticket and the searched text tell them apart.
    server.setScript(QJsonArray{success("get_game_from_twitch", QJsonObject{{"games", QJsonArray{"Go"}}})});
    QSignalSpy received(&streaming, &core::facade::Streaming::twitchGamesReceived);
    int const first = streaming.requestTwitchGames(QStringLiteral("G"));
    int const second = streaming.requestTwitchGames(QStringLiteral("Go"));
    // A request of another kind goes out in between to show that tickets do not repeat across
    // kinds. Its own answer arrives on another signal and is not waited for here.
    int const third = streaming.requestTwitchServers();
    EXPECT_NE(first, 0);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    ASSERT_TRUE(waitFor(received, 2));
    // One more turn of the event loop, so that a surplus answer has a chance to appear before the
    // exact count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(received.count(), 2);
    // The answers are expected in the order of the requests: "G" under the first ticket, then "Go"
    // under the second.
    EXPECT_EQ(received.at(0).at(0).toInt(), first);
    EXPECT_EQ(received.at(0).at(2).toString(), QStringLiteral("G"));
    EXPECT_EQ(received.at(1).at(0).toInt(), second);
    EXPECT_EQ(received.at(1).at(2).toString(), QStringLiteral("Go"));
}

// The account key tells Twitch tokens apart without being, or holding, the token.
TEST_F(StreamingFacade, TwitchAccountKeyIsNotTheToken)
{
    // Read while the fixture has left no token, to check below that being signed out has a key
    // different from that of a signed-in account.
    QByteArray const none = streaming.twitchAccountKey();
    rtmp()->setTwitchToken(kTwitchToken);
    QByteArray const one = streaming.twitchAccountKey();
    // The key must be the same each time for the same token, or what is kept under it could not be
    // found again.
    EXPECT_EQ(streaming.twitchAccountKey(), one);
    // Longer by a single character, which is enough to require another key.
    rtmp()->setTwitchToken(kTwitchToken + QStringLiteral("x"));
    QByteArray const other = streaming.twitchAccountKey();
    EXPECT_NE(one, none);
    EXPECT_NE(one, other);
    // A fixed 32 bytes, which are then searched for the token both as they are and written out in
    // hexadecimal.
    EXPECT_EQ(one.size(), 32);
    EXPECT_FALSE(one.contains(kTwitchToken.toUtf8()));
    EXPECT_FALSE(one.toHex().contains(kTwitchToken.toUtf8()));
}

// Requests that succeed and fail, and a sign-out, log no token.
TEST_F(StreamingFacade, NoTokenReachesTheLog)
{
    // A failed ASSERT inside the lambda leaves only the lambda, so the checks of the log after it
    // still run on what was captured up to then.
    std::string const log = test_support::textLoggedBy([&] {
        rtmp()->setFacebookToken(kFacebookToken);
        rtmp()->setTwitchToken(kTwitchToken);
        // Three different failures, since each may be logged in its own way: a refusal whose
        // answer itself repeats the token, an answer with an entry of the wrong type, and an HTTP
        // error.
        server.setScript(
            QJsonArray{QJsonObject{{"command", "get_social_pages"},
                                   {"result", QJsonObject{{"status", "facebook_error"}, {"token", kFacebookToken}}}},
                       success("get_game_from_twitch", QJsonObject{{"games", QJsonArray{1}}}),
                       QJsonObject{{"command", "get_list_servers_from_twitch"}, {"status", 500}, {"text", "x"}}});
        // All three spies are made before the first request, as the answers may come in any order
        // while one of them is being waited for.
        QSignalSpy facebook(&streaming, &core::facade::Streaming::facebookDestinationsReceived);
        QSignalSpy games(&streaming, &core::facade::Streaming::twitchGamesReceived);
        QSignalSpy servers(&streaming, &core::facade::Streaming::twitchServersReceived);
        streaming.requestFacebookDestinations();
        streaming.requestTwitchGames(QStringLiteral("Ch"));
        streaming.requestTwitchServers();
        ASSERT_TRUE(waitFor(facebook));
        ASSERT_TRUE(waitFor(games));
        ASSERT_TRUE(waitFor(servers));
        // Only the failure matters here, and the exact code is left open.
        EXPECT_NE(facebook.at(0).at(1).toInt(), web::Success);
        // Signs out inside the capture, while the token is still stored, so that whatever the
        // sign-out logs is searched as well.
        streaming.account(StreamingService::Twitch).clearToken();
    });
    // Shows that the capture worked. Were the log empty, the searches for the tokens would find
    // nothing and prove nothing.
    EXPECT_NE(log.find("get_game_from_twitch"), std::string::npos) << "the requests were logged";
    // Covers the two tokens stored in this test; the YouTube one is not used here.
    for (QString const& token : {kFacebookToken, kTwitchToken})
        EXPECT_EQ(log.find(token.toStdString()), std::string::npos) << token.toStdString();
}

} // namespace streaming_facade_test
