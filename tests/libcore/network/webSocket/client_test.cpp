#include "libcore/network/webSocket/client.h"

#include "libcore/auto_login/storage.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/storage_location.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/network/web/api/logout_command.h"
#include "libcore/network/web/delay_filter.h"
#include "libcore/settings/network.h"
#include "tests/libcore/network/event_loop.h"
#include "tests/libcore/network/webSocket/messaging_server.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace api = core::network::web::api;
namespace ws = core::network::web_socket;

using test_support::MessagingServer;
using test_support::SocketEvent;
using test_support::WebApiServer;

using network_test::spinUntil;

namespace {

QString const kWsAuthorize = QStringLiteral("ws_authorize");
QString const kCookie = QStringLiteral("COOKIE-7f3a-secret");
// Differs from the first cookie so that a test can tell a newly fetched cookie from a stored one.
QString const kSecondCookie = QStringLiteral("COOKIE-second-9b1c");

// The condition never holds, so spinUntil uses up the full time. Tests call this before checking
// that something did not happen.
void spinFor(int milliseconds)
{
    spinUntil([] { return false; }, milliseconds);
}

QString compact(QJsonObject const& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The result goes in as given: an empty object yields a reply that has a result but no status,
// which is one of the cases tested below.
QJsonObject authorizationReply(QJsonObject const& result)
{
    return {{"command", "authorization"}, {"result", result}};
}

QJsonObject const kAccepted = authorizationReply({{"status", "success"}, {"data", QJsonObject{{"code", 0}}}});

// One wait as the client asked for it: its label and its length in milliseconds before the filter
// shortened it.
struct Ask
{
    std::string what;
    int ms;
};

// Holds the two servers, the network objects a client needs and the records of what the client
// did. Clients are made by the tests themselves, so that scripts and waits can be set up first and
// a test can decide when a client goes away.
class MessagingSocket : public ::testing::Test
{
protected:
    MessagingSocket() : manager_(&network_)
    {
        web_test::forgetSignIn();
        // Every wait is read, and shortened: the back-off to backOffMs_, the ping to 100 ms, the wait for a ready
        // socket to 2 s.
        core::network::web::setDelayFilter([this](char const* what, int ms) {
            // Recorded before the length is replaced, so a test can check that the ping is due
            // after 20000 ms although it really comes after 100.
            asks_.push_back({what, ms});
            if (std::string(what) == "messaging answer")
                return 2000;
            return std::string(what) == "messaging ping" ? 100 : backOffMs_;
        });
    }

    // The filter captures this fixture, so it must be removed before the members it writes to are
    // destroyed.
    ~MessagingSocket() override { core::network::web::setDelayFilter({}); }

    void answerAuthorize(QString const& url, QString const& cookie = kCookie)
    {
        api_.answerSuccess(kWsAuthorize, QJsonObject{{"url", url}, {"cookie", cookie}});
    }

    // The slots capture the fixture, so a client must not outlive it. They are connected after
    // construction, and the initial NeedsApiAuthorization is not reported: a plain successful run
    // records just Connecting, AuthorizingSocket and SocketReady.
    std::unique_ptr<ws::Client> makeClient(bool disabled = false)
    {
        auto client = std::make_unique<ws::Client>(&apiClient_, disabled);
        QObject::connect(client.get(), &ws::Client::statusChanged, [this](ws::Status s) { statuses_.push_back(s); });
        QObject::connect(client.get(), &ws::Client::messageReceived,
                         [this](QString const& text) { received_.push_back(text); });
        return client;
    }

    std::vector<test_support::WebApiRequest> authorizeRequests() const
    {
        std::vector<test_support::WebApiRequest> result;
        for (auto const& request : api_.requests()) {
            // Sign-in and sign-out commands reach the same web API server, so only the requests
            // for a socket address are kept.
            if (request.command() == kWsAuthorize)
                result.push_back(request);
        }
        return result;
    }

    // Returns the back-off waits in the order asked for, in milliseconds and at their unshortened
    // length. Ping and answer waits are left out, so an index here counts scheduled steps.
    std::vector<int> backOffAsks() const
    {
        std::vector<int> result;
        for (Ask const& ask : asks_) {
            if (ask.what == "messaging back-off")
                result.push_back(ask.ms);
        }
        return result;
    }

    // The statuses reported never repeat the one before.
    void expectNoRepeatedStatus() const
    {
        // Starts at the second entry, so a record with no status or just one passes.
        for (size_t i = 1; i < statuses_.size(); ++i)
            EXPECT_NE(statuses_[i], statuses_[i - 1]) << "at " << i;
    }

    // The servers outlive the clients (members go in reverse order).
    WebApiServer api_;
    MessagingServer server_;
    // Declared before manager_, which is given its address, just as manager_ comes before
    // apiClient_. Changing the order would hand out pointers to objects not yet constructed.
    core::settings::Network network_;
    core::network::Manager manager_;
    api::Client apiClient_{&manager_};
    // The filter reads this at each request, so a test that wants long waits must set it before it
    // makes the client.
    int backOffMs_ = 20;
    std::vector<Ask> asks_;
    // Shared by all clients made through makeClient in a test. Clear it before the next client, or
    // the sequences run together.
    std::vector<int> statuses_;
    std::vector<QString> received_;
};

} // namespace

// The limit starts at 5 s and doubles with each attempt until it stays at 160: attempt 3 gives 5 *
// 8 = 40, attempt 5 gives 5 * 32 = 160. The huge attempt number makes sure that the doubling
// neither overflows nor wraps round to a short wait.
TEST(MessagingBackOff, DrawsWholeSecondsUpToTheLimitOfTheAttempt)
{
    struct Case
    {
        unsigned attempt;
        unsigned limit;
    };
    Case const cases[] = {{0, 5},   {1, 10},  {2, 20},   {3, 40},           {4, 80},
                          {5, 160}, {6, 160}, {40, 160}, {4000000000u, 160}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.attempt);
        EXPECT_EQ(ws::backOffLimitSeconds(c.attempt), c.limit);
        // Starts above the limit so that the first valid draw replaces it. Starting at 0 would let
        // the check of the lower end pass without a single draw of 0.
        unsigned lowest = c.limit + 1;
        unsigned highest = 0;
        // With the widest range there are 161 possible values. If they are equally likely, the
        // chance that 4000 draws miss a given end is (160/161)^4000, about 1.5e-11, so a random
        // failure is not a practical concern.
        for (int i = 0; i < 4000; ++i) {
            unsigned const d = ws::drawBackOffSeconds(c.attempt);
            lowest = std::min(lowest, d);
            highest = std::max(highest, d);
        }
        // Both ends of the closed range come up in 4000 draws, and nothing beyond them.
        EXPECT_EQ(lowest, 0u);
        EXPECT_EQ(highest, c.limit);
    }
}

TEST(MessagingSocketAddress, TakesTlsAnywhereAndPlainTextOnlyToThisMachine)
{
    struct Case
    {
        char const* address;
        bool allowed;
    };
    Case const cases[] = {
        {"wss://messaging.example.com/socket?x=1", true},
        {"WSS://messaging.example.com:8443/", true},
        {"ws://127.0.0.1:9000/socket", true},
        {"ws://localhost:9000/socket", true},
        {"ws://LOCALHOST/socket", true},
        {"ws://[::1]:9000/socket", true},
        {"ws://messaging.example.com/socket", false},
        {"ws://10.0.0.7/socket", false},
        {"ws://0.0.0.0:9000/socket", false},
        {"ws://127.0.0.2/socket", false},
        {"ws://localhost.example.com/socket", false},
        // The loopback name in the wrong part of the address: the host is what the socket connects to.
        {"ws://127.0.0.1@messaging.example.com/socket", false},
        {"ws://messaging.example.com/127.0.0.1", false},
        {"ws://messaging.example.com#@127.0.0.1", false},
        {"http://127.0.0.1/socket", false},
        {"https://messaging.example.com/socket", false},
        {"file:///tmp/socket", false},
        {"wss:///socket", false},
        {"", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(ws::isAllowedSocketAddress(QUrl(QString::fromLatin1(c.address))), c.allowed) << c.address;
}

TEST_F(MessagingSocket, AuthorizesWithTheCookiePingsAndPassesMessagesUpWithoutLoggingThem)
{
    QString const outgoing =
        QStringLiteral(R"({"command":"channel_message","data":{"channel":"c1","message":"my-private-words"}})");
    // The id is 2^64 - 1, which a double cannot hold exactly. Comparing the received text with
    // this one therefore also shows that the message is handed up as it came and not rebuilt from
    // parsed JSON.
    QString const incoming = QStringLiteral(R"({"command":"channel_message","data":{"id":"18446744073709551615",)"
                                            R"("time":"2026-01-02T03:04:05Z","message":"their-private-words",)"
                                            R"("channel":"c1","from":{"user_id":"u2"}}})");
    // Differs from the authorization word only in case: a message like any other.
    QString const lookalike = compact(authorizationReply({{"status", "error"}}))
                                  .replace(QStringLiteral("authorization"), QStringLiteral("Authorization"));
    answerAuthorize(server_.url());

    // A failed ASSERT inside the lambda leaves only the lambda, so the log checks after it still
    // run. The client lives and ends inside, which puts its closing into the captured text as
    // well.
    std::string const log = test_support::textLoggedBy([&] {
        auto client = makeClient();
        ASSERT_TRUE(spinUntil([&] { return client->isReady(); }));
        EXPECT_EQ(client->getStatus(), ws::SocketReady);
        EXPECT_EQ(statuses_, (std::vector<int>{ws::Connecting, ws::AuthorizingSocket, ws::SocketReady}));

        // Signed out: the address is asked for with an empty token.
        auto const requests = authorizeRequests();
        ASSERT_EQ(requests.size(), 1u);
        QJsonObject const body = requests[0].json();
        // The default "absent" tells a missing token from an empty one: only a token that is
        // present as an empty string passes.
        EXPECT_EQ(body.value("access_token").toString("absent"), QString());
        EXPECT_EQ(body.value("command").toObject().value("data").toObject().value("device_id").toString(),
                  core::misc::userId());

        auto const handshakes = server_.events("handshake");
        ASSERT_EQ(handshakes.size(), 1u);
        EXPECT_EQ(handshakes[0].fields.value("user_agent").toString(), core::misc::commonUserAgent());
        EXPECT_EQ(handshakes[0].fields.value("path").toString(), QStringLiteral("/socket"));
        auto const texts = server_.events("text");
        ASSERT_GE(texts.size(), 1u);
        EXPECT_EQ(texts[0].text(),
                  QStringLiteral(R"({"command":"authorization","data":{"cookie":"%1"}})").arg(kCookie));

        // The first step waits 0 to 5 s, in whole seconds; the ping is asked every 20 s and sent empty.
        auto const backOff = backOffAsks();
        ASSERT_GE(backOff.size(), 1u);
        EXPECT_LE(backOff[0], 5000);
        EXPECT_EQ(backOff[0] % 1000, 0);
        bool pingAsked = false;
        // The filter saw 20000 ms but returned 100, so the three pings awaited below take a
        // fraction of a second instead of a minute.
        for (Ask const& ask : asks_)
            pingAsked = pingAsked || (ask.what == "messaging ping" && ask.ms == 20000);
        EXPECT_TRUE(pingAsked);
        ASSERT_TRUE(server_.waitForKind("ping", 3));
        for (SocketEvent const& ping : server_.events("ping"))
            EXPECT_EQ(ping.fields.value("size").toInt(), 0);

        EXPECT_TRUE(client->sendMessage(outgoing));
        // The count includes the authorization, which is text 0; the message sent here is text 1.
        ASSERT_TRUE(server_.waitForKind("text", 2));
        EXPECT_EQ(server_.events("text")[1].text(), outgoing);

        server_.act(QJsonArray{QJsonObject{{"send", incoming}}, QJsonObject{{"send", lookalike}}});
        ASSERT_TRUE(spinUntil([&] { return received_.size() == 2; }));
        EXPECT_EQ(received_[0], incoming);
        // This text carries the status "error". Had it been taken for an authorization reply, the
        // socket would have been dropped, so the status check that follows matters as much as the
        // delivery.
        EXPECT_EQ(received_[1], lookalike);
        EXPECT_EQ(client->getStatus(), ws::SocketReady);
        EXPECT_EQ(statuses_.size(), 3u);

        // Going away closes the socket normally.
        client.reset();
        ASSERT_TRUE(server_.waitForKind("closed", 1));
        EXPECT_EQ(server_.events("closed")[0].code(), 1000);
    });
    // Kinds and sizes only: no cookie and no conversation in the log.
    EXPECT_EQ(log.find(kCookie.toStdString()), std::string::npos);
    EXPECT_EQ(log.find("my-private-words"), std::string::npos);
    EXPECT_EQ(log.find("their-private-words"), std::string::npos);
    EXPECT_NE(log.find("Send: authorization"), std::string::npos) << log;
    EXPECT_NE(log.find("Send: channel_message"), std::string::npos);
    EXPECT_NE(log.find("Message received: channel_message"), std::string::npos);
    EXPECT_NE(log.find("\tnetwork\t"), std::string::npos);
}

TEST_F(MessagingSocket, SwitchedOffAsksNothingOpensNothingAndArmsNoTimer)
{
    // The web API would give a usable address, so the silence checked below comes from the switch
    // and not from a failed request.
    answerAuthorize(server_.url());
    std::vector<std::unique_ptr<ws::Client>> clients;
    clients.push_back(makeClient(true));
    // The build's own switch: where a build switches messaging off, the engine's constructor makes an idle client.
    if (core::feature::manager()->isWebSockets2Disabled())
        clients.push_back(std::make_unique<ws::Client>(&apiClient_));
    // Each client gets time to act by itself, then a forced step and a message to send. None of
    // these may get round the switch.
    for (auto& client : clients) {
        spinFor(200);
        client->forceConnection();
        EXPECT_FALSE(client->sendMessage(QStringLiteral("{}")));
    }
    // A sign-in in progress and its end do not wake it either.
    api_.answer(QStringLiteral("authorize"), {{"status", "error_token"}});
    // The scripted "error_token" ends the sign-in in Unauthorized. The client thus sees the web
    // API status change twice, the event that starts a new cycle in an enabled client.
    ASSERT_TRUE(apiClient_.pushCommand(new api::LoginCommand(QStringLiteral("t"))));
    ASSERT_TRUE(spinUntil([&] { return apiClient_.status() == api::Client::Unauthorized; }));
    spinFor(200);
    for (auto& client : clients) {
        EXPECT_EQ(client->getStatus(), ws::NeedsApiAuthorization);
        EXPECT_FALSE(client->isReady());
    }
    // The sign-in itself did reach the web API; this count leaves it out and looks only at
    // requests for a socket address.
    EXPECT_TRUE(authorizeRequests().empty());
    EXPECT_TRUE(asks_.empty());
    EXPECT_TRUE(statuses_.empty());
    EXPECT_TRUE(server_.events().empty());
    // Registered all the same, for the queued connections of the messaging core.
    EXPECT_NE(QMetaType::type("core::network::web_socket::Status"), 0);
    EXPECT_NE(QMetaType::type("core::network::web_socket::ErrorCode"), 0);
}

TEST_F(MessagingSocket, FailedOrUnusableAddressAnswersRetryWithAGrowingBackOff)
{
    QString const port = QString::number(server_.port());
    struct Case
    {
        char const* name;
        QJsonArray script; // of the web API
    };
    // The rule has no "times", so the same bad answer is given to every attempt of a case.
    auto answering = [](QJsonObject const& result) {
        return QJsonArray{QJsonObject{{"command", kWsAuthorize}, {"result", result}}};
    };
    auto success = [&](QJsonObject const& data) { return answering({{"status", "success"}, {"data", data}}); };
    auto address = [&](QString const& url) { return success({{"url", url}, {"cookie", kCookie}}); };
    std::vector<Case> const cases = {
        {"refused by the web API", answering({{"status", "access_denied"}})},
        {"not an answer", QJsonArray{QJsonObject{{"command", kWsAuthorize}, {"text", "<html>"}}}},
        {"no cookie", success({{"url", server_.url()}})},
        {"no address", success({{"cookie", kCookie}})},
        // Addresses that reach this machine's listener if taken: only 127.0.0.1, ::1 and localhost are.
        {"any address", address("ws://0.0.0.0:" + port + "/socket")},
        {"other loopback", address("ws://127.0.0.2:" + port + "/socket")},
        {"plain http", address("http://127.0.0.1:" + port + "/socket")},
        {"no host", address("ws:///socket")},
        {"tls without host", address("wss://")},
        {"not an address", address("::not an address::")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        api_.setScript(c.script);
        // The client of the previous case was destroyed at the end of its lambda, so nothing adds
        // to the records after they are cleared.
        api_.clearRequests();
        asks_.clear();
        statuses_.clear();
        std::string const log = test_support::textLoggedBy([&] {
            auto client = makeClient();
            // Seven requests take the back-off through its whole growth: limits of 5, 10, 20, 40,
            // 80 and 160 s, then 160 again.
            ASSERT_TRUE(spinUntil([&] { return authorizeRequests().size() >= 7; }));
            EXPECT_EQ(client->getStatus(), ws::NeedsApiAuthorization);
        });
        // The client does not leave its initial status until it has a usable address, so repeated
        // failures report nothing and open no connection.
        EXPECT_TRUE(statuses_.empty());
        EXPECT_TRUE(server_.events().empty());
        // Each attempt may wait longer than the one before, up to 160 s from the sixth on.
        auto const backOff = backOffAsks();
        // At least seven, since the wait for an eighth request may already have been asked for
        // when the client was stopped.
        ASSERT_GE(backOff.size(), 7u);
        for (size_t k = 0; k < backOff.size(); ++k) {
            // The index is the attempt number counted from 0: for k = 3 the wait may be at most 40
            // s, that is 40000 ms.
            EXPECT_LE(backOff[k], int(ws::backOffLimitSeconds(unsigned(k))) * 1000) << k;
            EXPECT_EQ(backOff[k] % 1000, 0) << k;
        }
        QRegularExpression const scheduled(QStringLiteral("Scheduled for (\\d+) seconds, (\\d+) attempt"));
        auto matches = scheduled.globalMatch(QString::fromStdString(log));
        int expected = 1;
        while (matches.hasNext() && expected <= 7) {
            auto const match = matches.next();
            EXPECT_EQ(match.captured(2).toInt(), expected);
            // The log counts attempts from 1 and in seconds, the record from 0 and in
            // milliseconds: "3 attempt" with 12 seconds must match backOff[2] == 12000.
            EXPECT_EQ(match.captured(1).toInt() * 1000, backOff[size_t(expected - 1)]);
            ++expected;
        }
        // Reaches 8 only if seven log lines were found; with fewer, the loop would end early
        // without a failure of its own.
        EXPECT_EQ(expected, 8);
        EXPECT_NE(log.find("Failed to authorize on Web API"), std::string::npos);
        EXPECT_EQ(log.find(kCookie.toStdString()), std::string::npos);
    }
}

TEST_F(MessagingSocket, AuthorizationRepliesOtherThanErrorAreAcceptedAndErrorFetchesANewCookie)
{
    struct Case
    {
        char const* name;
        QJsonObject reply;
        bool accepted;
    };
    // Only the exact lower-case status "error" refuses the cookie. "Error", a missing status and a
    // missing result all count as accepted.
    Case const cases[] = {
        {"success", kAccepted, true},
        {"no status", authorizationReply({}), true},
        {"no result", QJsonObject{{"command", "authorization"}}, true},
        {"another word", authorizationReply({{"status", "Error"}}), true},
        {"error", authorizationReply({{"status", "error"}, {"data", QJsonObject{{"code", 42}}}}), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A server for each case keeps the recorded events apart. It is declared outside the
        // lambda and so outlives the client made there.
        MessagingServer server;
        // The scripted reply is used once. A second authorization gets the server's own accepting
        // reply, which lets the refused case end in a ready socket.
        server.setScript(QJsonArray{QJsonObject{
            {"on", "authorization"}, {"times", 1}, {"actions", QJsonArray{QJsonObject{{"send", c.reply}}}}}});
        // The first request gets one cookie and later ones get the other, so the cookie sent on
        // the second connection shows whether it was fetched anew.
        api_.setScript(QJsonArray{
            QJsonObject{{"command", kWsAuthorize},
                        {"times", 1},
                        {"result", QJsonObject{{"status", "success"},
                                               {"data", QJsonObject{{"url", server.url()}, {"cookie", kCookie}}}}}},
            QJsonObject{
                {"command", kWsAuthorize},
                {"result", QJsonObject{{"status", "success"},
                                       {"data", QJsonObject{{"url", server.url()}, {"cookie", kSecondCookie}}}}}}});
        api_.clearRequests();
        asks_.clear();
        statuses_.clear();
        std::string const log = test_support::textLoggedBy([&] {
            auto client = makeClient();
            ASSERT_TRUE(spinUntil([&] { return client->isReady(); }));
            if (c.accepted) {
                EXPECT_EQ(statuses_, (std::vector<int>{ws::Connecting, ws::AuthorizingSocket, ws::SocketReady}));
                EXPECT_EQ(authorizeRequests().size(), 1u);
                return;
            }
            // Refused: the socket goes, and a new cookie opens the next one, fetched after 0 to 5 s again.
            EXPECT_EQ(statuses_, (std::vector<int>{ws::Connecting, ws::AuthorizingSocket, ws::NeedsApiAuthorization,
                                                   ws::Connecting, ws::AuthorizingSocket, ws::SocketReady}));
            EXPECT_EQ(authorizeRequests().size(), 2u);
            auto const texts = server.events("text");
            ASSERT_EQ(texts.size(), 2u);
            EXPECT_NE(texts[0].conn, texts[1].conn);
            EXPECT_TRUE(texts[1].text().contains(kSecondCookie));
            // Waits for the first connection by its number, because the second one stays open and
            // the closing may be recorded after the client is ready again.
            ASSERT_TRUE(server.waitFor([&](auto const& all) {
                return std::any_of(all.begin(), all.end(),
                                   [&](SocketEvent const& e) { return e.kind == "closed" && e.conn == texts[0].conn; });
            }));
            for (SocketEvent const& e : server.events("closed")) {
                if (e.conn == texts[0].conn) {
                    EXPECT_EQ(e.code(), 1000);
                }
            }
            auto const backOff = backOffAsks();
            ASSERT_GE(backOff.size(), 3u);
            // The first two waits come before the first request and before the first connection,
            // the third after the refusal. A limit of 5 s there means that the count has started
            // over instead of growing.
            EXPECT_LE(backOff[2], 5000);
        });
        if (!c.accepted) {
            EXPECT_NE(log.find("WebSocket authorization failed 42"), std::string::npos);
            EXPECT_NE(log.find("Scheduled for"), std::string::npos);
        }
    }
}

TEST_F(MessagingSocket, IgnoresTextThatIsNoObjectAndBinaryFramesAndReconnectsAfterAnOversizedMessage)
{
    QString const valid = QStringLiteral(R"({"command":"contact_list_changed"})");
    answerAuthorize(server_.url());
    std::string const log = test_support::textLoggedBy([&] {
        auto client = makeClient();
        ASSERT_TRUE(spinUntil([&] { return client->isReady(); }));

        // Dropped, the connection kept: text that is not JSON, JSON that is no object, a binary frame, and a text of
        // exactly the largest size taken.
        server_.act(QJsonArray{QJsonObject{{"send", "not json {\"secret-text\""}}, QJsonObject{{"send", "[1,2]"}},
                               QJsonObject{{"send", "\"authorization\""}}, QJsonObject{{"send_binary", 64}},
                               QJsonObject{{"send_size", double(ws::kMaxIncomingMessageBytes)}},
                               QJsonObject{{"send", valid}}});
        // One connection delivers in order, so the arrival of the valid message, sent last, means
        // that all the texts before it have been dealt with.
        ASSERT_TRUE(spinUntil([&] { return !received_.empty(); }));
        spinFor(100);
        EXPECT_EQ(received_, (std::vector<QString>{valid}));
        EXPECT_EQ(client->getStatus(), ws::SocketReady);
        EXPECT_TRUE(server_.events("closed").empty());
        EXPECT_EQ(statuses_.size(), 3u);

        // One byte more closes the connection (1009, too big); the stored cookie opens the next one.
        server_.act(QJsonArray{QJsonObject{{"send_size", double(ws::kMaxIncomingMessageBytes + 1)}}});
        ASSERT_TRUE(server_.waitForKind("closed", 1));
        EXPECT_EQ(server_.events("closed")[0].code(), 1009);
        ASSERT_TRUE(server_.waitForKind("open", 2));
        // Ready alone could still be the state of the old connection; six recorded statuses show
        // that a second cycle has finished.
        ASSERT_TRUE(spinUntil([&] { return client->isReady() && statuses_.size() >= 6; }));
        // Unlike a refused cookie, a lost connection does not pass through NeedsApiAuthorization:
        // the client goes from ready straight back to Connecting.
        EXPECT_EQ(statuses_, (std::vector<int>{ws::Connecting, ws::AuthorizingSocket, ws::SocketReady, ws::Connecting,
                                               ws::AuthorizingSocket, ws::SocketReady}));
        EXPECT_EQ(authorizeRequests().size(), 1u);
        auto const texts = server_.events("text");
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text(), texts[1].text());
        EXPECT_EQ(received_.size(), 1u);

        // A "command" that is someone's text rather than a word goes up as it is, and into the log only by its size.
        QString const longWord = compact({{"command", QString(80, QLatin1Char('w')) + "secret-word"}});
        server_.act(QJsonArray{QJsonObject{{"send", longWord}}});
        ASSERT_TRUE(spinUntil([&] { return received_.size() == 2; }));
        EXPECT_EQ(received_[1], longWord);
    });
    EXPECT_EQ(log.find("secret-text"), std::string::npos);
    EXPECT_EQ(log.find("secret-word"), std::string::npos);
    EXPECT_NE(log.find("Can't parse message"), std::string::npos);
    EXPECT_NE(log.find("Binary message ignored: 64 bytes"), std::string::npos);
}

TEST_F(MessagingSocket, ADropAtAnyStepReconnectsWithTheStoredCookieAfterAGrowingWait)
{
    QJsonObject const drop{{"drop", true}};
    QJsonObject const accept{{"send", kAccepted}};
    // Gives the client time to process the acceptance and become ready before the drop that
    // follows.
    QJsonObject const pause{{"delay", 0.05}};
    struct Case
    {
        char const* name;
        QJsonObject rule;
        int failures; // connections lost before one that lasts
        bool wasReady;
    };
    // "times" limits how often the rule applies. Once it is used up, the server behaves normally
    // and the next connection lasts.
    auto once = [](char const* on, int times, QJsonArray const& actions) {
        return QJsonObject{{"on", on}, {"times", times}, {"actions", actions}};
    };
    QJsonObject refused = once("handshake", 3, {});
    // The refusal is a field of the rule and not an action, so the handshake is answered with HTTP
    // status 403 and the connection never opens.
    refused.insert("refuse", 403);
    std::vector<Case> const cases = {
        {"handshake refused", refused, 3, false},
        {"dropped on opening", once("open", 1, {drop}), 1, false},
        {"dropped before the reply", once("authorization", 2, {drop}), 2, false},
        {"closed before the reply", once("authorization", 1, {QJsonObject{{"close", 1011}}}), 1, false},
        // A peer that takes the authorization and never answers: given up after the wait for a ready socket.
        {"silent after the authorization", once("authorization", 1, {QJsonObject{{"delay", 20}}}), 1, false},
        {"dropped when ready", once("authorization", 1, {accept, pause, drop}), 1, true},
        {"closed when ready", once("authorization", 1, {accept, pause, QJsonObject{{"close", 1001}}}), 1, true},
    };
    answerAuthorize(server_.url());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        MessagingServer server;
        server.setScript(QJsonArray{c.rule});
        answerAuthorize(server.url());
        api_.clearRequests();
        asks_.clear();
        statuses_.clear();
        std::string const log = test_support::textLoggedBy([&] {
            auto client = makeClient();
            // Every lost connection costs one handshake: after 3 refusals the fourth has to last.
            // Waiting for it first keeps the ready check below from being met by a connection
            // about to be dropped.
            ASSERT_TRUE(server.waitForKind("handshake", size_t(c.failures + 1)));
            ASSERT_TRUE(spinUntil([&] { return client->isReady() && !statuses_.empty() && statuses_.back() == 3; }));
            spinFor(100);
            EXPECT_TRUE(client->isReady());
            // One request for all connections: a loss does not throw the cookie away, only a
            // refusal does.
            EXPECT_EQ(authorizeRequests().size(), 1u);
            EXPECT_EQ(server.events("handshake").size(), size_t(c.failures + 1));
            // Every authorization the server got carries the one cookie.
            for (SocketEvent const& text : server.events("text"))
                EXPECT_TRUE(text.text().contains(kCookie));
            if (c.wasReady) {
                // Once on the connection that was lost and once on the one that lasts.
                EXPECT_EQ(std::count(statuses_.begin(), statuses_.end(), int(ws::SocketReady)), 2);
            }
            expectNoRepeatedStatus();
        });
        // Scheduled: once before asking, once after the address came, then once per loss with the count going on.
        QRegularExpression const scheduled(QStringLiteral("Scheduled for \\d+ seconds, (\\d+) attempt"));
        std::vector<int> counts;
        for (auto matches = scheduled.globalMatch(QString::fromStdString(log)); matches.hasNext();)
            counts.push_back(matches.next().captured(1).toInt());
        // With 3 failures the expected counts are 1, 1, 2, 3, 4. The count starts over when the
        // address arrives and then grows with each loss.
        std::vector<int> expected{1, 1};
        for (int i = 0; i < c.failures; ++i)
            expected.push_back(2 + i);
        EXPECT_EQ(counts, expected);
        auto const backOff = backOffAsks();
        ASSERT_EQ(backOff.size(), expected.size());
        // The first two waits both belong to attempt 0, so from index 2 on the attempt is k - 1:
        // the first loss may wait up to 10 s, the second up to 20 s.
        for (size_t k = 2; k < backOff.size(); ++k)
            EXPECT_LE(backOff[k], int(ws::backOffLimitSeconds(unsigned(k - 1))) * 1000);
    }
}

TEST_F(MessagingSocket, SigningInAndOutClosesNormallyAndStartsAgainWithTheTokenOfTheMoment)
{
    QJsonObject const wsAuthorize{
        {"command", kWsAuthorize},
        {"result",
         QJsonObject{{"status", "success"}, {"data", QJsonObject{{"url", server_.url()}, {"cookie", kCookie}}}}}};
    // The sign-in takes a while, during which nothing is scheduled.
    QJsonObject const login{
        {"command", "authorize"},
        {"delay", 0.5},
        {"result",
         QJsonObject{{"status", "success"}, {"data", QJsonObject{{"access_token", "TOKEN-A1"}, {"nickname", "n"}}}}}};
    api_.setScript(QJsonArray{wsAuthorize, login});
    auto client = makeClient();
    ASSERT_TRUE(spinUntil([&] { return client->isReady(); }));

    ASSERT_TRUE(apiClient_.pushCommand(new api::LoginCommand(QStringLiteral("ann@example.com"), QStringLiteral("pw"))));
    // Checked before the event loop runs again: the client has to leave the ready state during
    // pushCommand itself, not at some later event.
    ASSERT_EQ(apiClient_.status(), api::Client::Authorizing);
    EXPECT_EQ(client->getStatus(), ws::NeedsApiAuthorization);
    ASSERT_TRUE(server_.waitForKind("closed", 1));
    EXPECT_EQ(server_.events("closed")[0].code(), 1000);
    size_t const asksWhileSigningIn = backOffAsks().size();
    // Shorter than the half second the sign-in takes. The status check after it confirms that the
    // sign-in is still going on, without which the unchanged count would mean little.
    spinFor(200);
    ASSERT_EQ(apiClient_.status(), api::Client::Authorizing);
    EXPECT_EQ(backOffAsks().size(), asksWhileSigningIn);
    EXPECT_EQ(authorizeRequests().size(), 1u);

    ASSERT_TRUE(spinUntil([&] { return apiClient_.status() == api::Client::Authorized; }));
    ASSERT_TRUE(spinUntil([&] { return client->isReady(); }));
    ASSERT_EQ(authorizeRequests().size(), 2u);
    // The second request is the first one made after signing in, so it must carry the new token
    // and not the empty one used before.
    EXPECT_EQ(authorizeRequests()[1].json().value("access_token").toString(), QStringLiteral("TOKEN-A1"));

    // Signing out: closed with 1000 at once, and a new address asked for with no token.
    ASSERT_TRUE(apiClient_.pushCommand(new api::LogoutCommand(apiClient_.accessToken())));
    // Again without running the event loop: the socket is given up when the sign-out begins, not
    // when the web API has answered it.
    EXPECT_EQ(client->getStatus(), ws::NeedsApiAuthorization);
    ASSERT_TRUE(server_.waitForKind("closed", 2));
    EXPECT_EQ(server_.events("closed")[1].code(), 1000);
    ASSERT_TRUE(spinUntil([&] { return client->isReady() && authorizeRequests().size() == 3; }));
    EXPECT_EQ(authorizeRequests()[2].json().value("access_token").toString("absent"), QString());

    std::vector<int> const cycle{ws::Connecting, ws::AuthorizingSocket, ws::SocketReady};
    std::vector<int> expected = cycle;
    // Signing in and signing out each add NeedsApiAuthorization and a full cycle, so 3 + 2 * 4 =
    // 11 statuses are expected.
    for (int i = 0; i < 2; ++i) {
        expected.push_back(ws::NeedsApiAuthorization);
        expected.insert(expected.end(), cycle.begin(), cycle.end());
    }
    EXPECT_EQ(statuses_, expected);
}

TEST_F(MessagingSocket, ForcedConnectionRunsTheNextStepNowWhateverTheWait)
{
    // A minute for every back-off, so progress within this test can come only from
    // forceConnection. The wait for a ready socket keeps its 2 s.
    backOffMs_ = 60000;
    // The first authorization gets no reply, so the socket stays authorizing until it is sent again.
    server_.setScript(QJsonArray{QJsonObject{{"on", "authorization"}, {"times", 1}, {"actions", QJsonArray{}}}});
    answerAuthorize(server_.url());
    auto client = makeClient();
    spinFor(200);
    EXPECT_TRUE(authorizeRequests().empty());

    // Runs the first waiting step, the request for an address. The client then stops at
    // Connecting, because the step after it has a minute's wait of its own.
    client->forceConnection();
    ASSERT_TRUE(spinUntil([&] { return client->getStatus() == ws::Connecting; }));
    spinFor(200);
    EXPECT_TRUE(server_.events().empty());
    // Messages are refused, not queued, until the socket is ready; the same is checked below while
    // it is authorizing.
    EXPECT_FALSE(client->sendMessage(QStringLiteral(R"({"command":"channel_join"})")));

    // Runs the second step: the socket opens and the cookie is sent, but the scripted rule leaves
    // it unanswered.
    client->forceConnection();
    ASSERT_TRUE(server_.waitForKind("text", 1));
    EXPECT_EQ(client->getStatus(), ws::AuthorizingSocket);
    EXPECT_FALSE(client->sendMessage(QStringLiteral(R"({"command":"channel_join"})")));

    // While authorizing, forcing sends the same authorization again on the same connection. The
    // silent rule is used up by now, so this one is accepted. It has to come before the 2 s wait
    // for a ready socket runs out.
    client->forceConnection();
    ASSERT_TRUE(spinUntil([&] { return client->isReady(); }));
    auto const texts = server_.events("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text(), texts[1].text());
    EXPECT_EQ(texts[0].conn, texts[1].conn);

    // Ready: nothing to do, nothing sent.
    client->forceConnection();
    spinFor(200);
    EXPECT_TRUE(client->isReady());
    EXPECT_EQ(server_.events("text").size(), 2u);
    EXPECT_EQ(server_.events("handshake").size(), 1u);
    EXPECT_EQ(authorizeRequests().size(), 1u);
    EXPECT_EQ(statuses_, (std::vector<int>{ws::Connecting, ws::AuthorizingSocket, ws::SocketReady}));
}

TEST_F(MessagingSocket, TakesPlainTextOnlyToThisMachineAndTlsOnlyWithATrustedCertificate)
{
    // localhost is this machine too.
    {
        answerAuthorize(QStringLiteral("ws://localhost:%1/socket").arg(server_.port()));
        auto client = makeClient();
        ASSERT_TRUE(spinUntil([&] { return client->isReady(); }));
    }

    test_support::TempFolder folder;
    test_support::TestCertificateAuthority authority(folder.path());
    // Given a certificate and a key, the server speaks TLS and its address begins with wss, which
    // the check below confirms.
    MessagingServer tls(authority.serverCertificate(), authority.serverKey());
    answerAuthorize(tls.url());
    ASSERT_TRUE(tls.url().startsWith("wss://"));

    // A certificate nobody vouches for: the handshake fails every time, and nothing reaches the service.
    {
        // The client of the first block left its own waits in the record, and they would count
        // towards the five awaited here.
        asks_.clear();
        std::string const log = test_support::textLoggedBy([&] {
            auto client = makeClient();
            // Two waits come before the first connection and one after each loss, so the fifth is
            // asked for after the third failed handshake.
            ASSERT_TRUE(spinUntil([&] { return backOffAsks().size() >= 5; }));
            EXPECT_NE(client->getStatus(), ws::AuthorizingSocket);
            EXPECT_FALSE(client->isReady());
        });
        EXPECT_TRUE(tls.events("open").empty());
        EXPECT_TRUE(tls.events("text").empty());
        EXPECT_NE(log.find("SSL error"), std::string::npos);
    }

    // Trusted: authorized over TLS.
    QSslConfiguration const saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    // Adds the test authority to the known ones instead of replacing them.
    trusting.setCaCertificates(saved.caCertificates() +
                               QSslCertificate::fromPath(QString::fromStdString(authority.caFile())));
    // The default applies to the whole process and is taken up by sockets created later, so it
    // must be set before the client is made.
    QSslConfiguration::setDefaultConfiguration(trusting);
    {
        auto client = makeClient();
        // The result is kept and asserted only after the default is restored. An ASSERT here would
        // leave the test on failure, and later tests would go on trusting the test authority.
        bool const ready = spinUntil([&] { return client->isReady(); });
        QSslConfiguration::setDefaultConfiguration(saved);
        ASSERT_TRUE(ready);
        ASSERT_TRUE(tls.waitForKind("text", 1));
        EXPECT_TRUE(tls.events("text")[0].text().contains(kCookie));
    }
}
