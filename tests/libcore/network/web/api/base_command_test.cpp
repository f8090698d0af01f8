#include "libcore/network/web/api/base_command.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/version.h"
#include "libcore/misc/web_api_roots.h"
#include "libcore/network/manager.h"
#include "libcore/settings/network.h"
#include "tests/libcore/network/web/api/command_run.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(core_application);

namespace api = core::network::web::api;

using api::BaseCommand;
using api::CommandType;
using api::Error;
using test_support::WebApiServer;

namespace {

// A command of any type with the envelope its own classes would write: a token, a word and optional data. It
// records which parser the frame called, with what.
class ProbeCommand : public api::BaseServiceCommand
{
public:
    ProbeCommand(CommandType type, QString token, QString word, QJsonObject data = QJsonObject())
        : BaseServiceCommand(type), token_(std::move(token)), word_(std::move(word)), data_(std::move(data))
    {}

    int replyCalls = 0;
    int errorCalls = 0;
    QJsonValue replyValue;
    QJsonValue errorValue;

protected:
    QJsonObject generateRequestBody() const override
    {
        QJsonObject body{{QStringLiteral("access_token"), token_}};
        body.insert(QStringLiteral("command"), data_.isEmpty() ? commandObject(word_) : commandObject(word_, data_));
        return body;
    }
    void parseReplyData(QJsonValue const& data) override
    {
        ++replyCalls;
        replyValue = data;
    }
    void parseErrorData(QJsonValue const& result) override
    {
        ++errorCalls;
        errorValue = result;
        BaseServiceCommand::parseErrorData(result);
    }

private:
    QString token_;
    QString word_;
    QJsonObject data_;
};

using WebApiFrame = web_api_test::CommandRun;

QString expectedEnvelope(QString const& token, QString const& word)
{
    return web_api_test::handWrittenEnvelope(token, QStringLiteral("{\n        \"type\": \"%1\"\n    }").arg(word));
}

TEST_F(WebApiFrame, PostsTheEnvelopeByteForByteWithTheClientBlockToTheRootOfItsType)
{
    WebApiServer server;
    ProbeCommand command(api::GetStunHosts, QStringLiteral("T0k"), QStringLiteral("get_stun_hosts"));
    ASSERT_TRUE(run(command));
    EXPECT_EQ(command.error(), api::Success);

    auto const requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api");
    EXPECT_EQ(QString::fromUtf8(requests[0].body), expectedEnvelope(QStringLiteral("T0k"), "get_stun_hosts"));
    EXPECT_EQ(requests[0].contentType, "application/json");
    EXPECT_EQ(requests[0].userAgent, core::misc::commonUserAgent());
    EXPECT_EQ(command.requestData(), requests[0].body);
    EXPECT_FALSE(requests[0].json().value("command").toObject().contains("data"));
}

TEST_F(WebApiFrame, EachTypeGoesToItsRoot)
{
    struct Case
    {
        CommandType type;
        char const* path;
    };
    Case const cases[] = {
        {api::Login, "/api"},
        {api::GetDevices, "/api"},
        {api::GetVBBackgrounds, "/api"},
        {api::UpdateAccountInfo, "/api/2"},
        {api::WebSocketAuth, "/api/2"},
        {api::ResendActivationLink, "/api/2"},
        {api::CreateVideoCall, "/api/2"},
        {api::EndVideoCall, "/api/2"},
        {api::GetContactlist, "/api/2/contacts/"},
        {api::ContactlistCommon, "/api/2/contacts/"},
        {api::MessagesGet, "/api/2/messages/"},
        {api::SendMessage, "/api/2/messages/"},
        {api::ActionMessage, "/api/2/messages/"},
        {api::ShareContact, "/api/2/messages/"},
    };
    WebApiServer server;
    for (Case const& c : cases) {
        ProbeCommand command(c.type, QStringLiteral("t"), QStringLiteral("word"));
        ASSERT_TRUE(run(command)) << int(c.type);
    }
    auto const requests = server.requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(requests[i].path, cases[i].path) << "type " << int(cases[i].type);
}

TEST_F(WebApiFrame, AnswersBecomeErrorsAndCallTheirParser)
{
    struct Case
    {
        char const* name;
        char const* body; // the whole answer
        Error error;
        Error suberror;
        int replyCalls;
        int errorCalls;
    };
    Case const cases[] = {
        {"success with data", R"({"result":{"status":"success","data":{"a":1}}})", api::Success, api::Success, 1, 0},
        {"success without data", R"({"result":{"status":"success"}})", api::Success, api::Success, 1, 0},
        {"access denied, not authorized", R"({"result":{"status":"access_denied","substatus":"not_authorized"}})",
         api::AccessDenied, api::NotAuthorized, 0, 1},
        {"empty substatus", R"({"result":{"status":"access_denied","substatus":""}})", api::AccessDenied, api::Success,
         0, 1},
        {"substatus of another type", R"({"result":{"status":"error_token","substatus":7}})", api::ErrorToken,
         api::Success, 0, 1},
        {"unknown substatus", R"({"result":{"status":"success","substatus":"odd"}})", api::Success,
         api::InvalidServerResponse, 1, 0},
        {"other case", R"({"result":{"status":"Success"}})", api::InvalidServerResponse, api::Success, 0, 1},
        {"every word", R"({"result":{"status":"twitch_error"}})", api::TwitchError, api::Success, 0, 1},
        {"no result", R"({"answer":{"status":"success"}})", api::InvalidServerResponse, api::Success, 0, 1},
        {"result not an object", R"({"result":"success"})", api::InvalidServerResponse, api::Success, 0, 1},
        {"status not a text", R"({"result":{"status":true}})", api::InvalidServerResponse, api::Success, 0, 1},
        {"an array", R"([{"result":{"status":"success"}}])", api::InvalidServerResponse, api::Success, 0, 0},
        {"not JSON", "<html>502</html>", api::InvalidServerResponse, api::Success, 0, 0},
        {"empty body", "", api::InvalidServerResponse, api::Success, 0, 0},
    };
    WebApiServer server;
    for (Case const& c : cases) {
        server.setScript(QJsonArray{QJsonObject{{"text", QString::fromUtf8(c.body)}}});
        ProbeCommand command(api::GetDevices, QStringLiteral("t"), QStringLiteral("get_device_list"));
        ASSERT_TRUE(run(command)) << c.name;
        EXPECT_EQ(command.error(), c.error) << c.name;
        EXPECT_EQ(command.suberror(), c.suberror) << c.name;
        EXPECT_EQ(command.replyCalls, c.replyCalls) << c.name;
        EXPECT_EQ(command.errorCalls, c.errorCalls) << c.name;
        EXPECT_EQ(command.replyData(), QByteArray(c.body)) << c.name;
    }
}

TEST_F(WebApiFrame, WordsOfTheStatusTable)
{
    struct Case
    {
        char const* word;
        Error error;
    };
    Case const cases[] = {
        {"success", api::Success},
        {"access_denied", api::AccessDenied},
        {"invalid_command", api::InvalidCommand},
        {"cyclic_connection", api::CyclicConnection},
        {"channel_expired", api::ChannelExpired},
        {"error_token", api::ErrorToken},
        {"youtube_error", api::YoutubeError},
        {"facebook_error", api::FacebookError},
        {"twitch_error", api::TwitchError},
        {"not_authorized", api::NotAuthorized},
        {"", api::InvalidServerResponse},
        {"ACCESS_DENIED", api::InvalidServerResponse},
        {"success ", api::InvalidServerResponse},
    };
    for (Case const& c : cases)
        EXPECT_EQ(api::parseStatus(QString::fromUtf8(c.word)), c.error) << c.word;
}

TEST_F(WebApiFrame, DataOfAnAnswerReachesTheParsersAsSent)
{
    WebApiServer server;
    server.setScript(QJsonArray{QJsonObject{{"text", R"({"result":{"status":"success"}})"}, {"times", 1}},
                                QJsonObject{{"text", R"({"result":{"status":"success","data":[1,2]}})"}}});
    ProbeCommand absent(api::GetDevices, "t", "get_device_list");
    ASSERT_TRUE(run(absent));
    EXPECT_TRUE(absent.replyValue.isUndefined());
    ProbeCommand array(api::GetDevices, "t", "get_device_list");
    ASSERT_TRUE(run(array));
    EXPECT_EQ(array.replyValue, QJsonValue(QJsonArray{1, 2}));
}

TEST_F(WebApiFrame, ServiceErrorsCarryTheirMessageAndLinkWhenTheyAreTexts)
{
    struct Case
    {
        char const* body;
        char const* message;
        char const* url;
    };
    Case const cases[] = {
        {R"({"result":{"status":"youtube_error","data":{"message":"m","url":5}}})", "m", ""},
        {R"({"result":{"status":"facebook_error","data":{"message":"quota","url":"https://x.example/q"}}})", "quota",
         "https://x.example/q"},
        {R"({"result":{"status":"twitch_error","data":"no object"}})", "", ""},
        {R"({"result":{"status":"twitch_error"}})", "", ""},
    };
    WebApiServer server;
    for (Case const& c : cases) {
        server.setScript(QJsonArray{QJsonObject{{"text", c.body}}});
        ProbeCommand command(api::GetTwitchStreamInfo, QString(), "get_stream_info");
        ASSERT_TRUE(run(command));
        EXPECT_EQ(command.errorMessage(), c.message) << c.body;
        EXPECT_EQ(command.errorUrl(), c.url) << c.body;
    }
}

TEST_F(WebApiFrame, ASecondStartWhileRunningSendsNothing)
{
    WebApiServer server;
    server.setScript(QJsonArray{QJsonObject{{"delay", 0.3}}});
    ProbeCommand command(api::GetDevices, "t", "get_device_list");
    QSignalSpy finished(&command, &BaseCommand::finished);
    ASSERT_TRUE(command.start(&manager_));
    EXPECT_TRUE(command.isRunning());
    EXPECT_FALSE(command.start(&manager_));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(command.isRunning());
}

// Failures of the transfer itself, and servers that never end an answer: each ends the command with
// NetworkError, in bounded time.
TEST_F(WebApiFrame, TransferFailuresAndEndlessAnswersEndAsNetworkErrors)
{
    struct Case
    {
        char const* name;
        QJsonObject rule;
    };
    Case const cases[] = {
        {"HTTP error", {{"status", 500}, {"text", R"({"result":{"status":"success"}})"}}},
        {"not found", {{"status", 404}}},
        {"connection reset", {{"reset", true}}},
        {"above 16 MiB", {{"size", 17 * 1024 * 1024}}},
        {"stalled", {{"stall", true}}},
        {"trickling", {{"trickle", QJsonArray{4000, 0.05}}}},
    };
    WebApiServer server;
    for (Case const& c : cases) {
        server.setScript(QJsonArray{c.rule});
        ProbeCommand command(api::GetDevices, "t", "get_device_list");
        command.setAnswerDeadline(1500);
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(run(command, 20000)) << c.name;
        EXPECT_EQ(command.error(), api::NetworkError) << c.name;
        EXPECT_EQ(command.replyCalls + command.errorCalls, 0) << c.name;
        EXPECT_LT(timer.elapsed(), 10000) << c.name;
    }
}

TEST_F(WebApiFrame, WithoutAWebSiteNothingLeavesTheMachine)
{
    WebApiServer server(false);
    ASSERT_TRUE(core::urls::webAPI().isEmpty());
    ProbeCommand command(api::GetDevices, "t", "get_device_list");
    QSignalSpy finished(&command, &BaseCommand::finished);
    ASSERT_TRUE(command.start(&manager_));
    ASSERT_TRUE(finished.wait(1000));
    EXPECT_EQ(command.error(), api::NetworkError);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebApiFrame, OnlyHttpsSitesOrPlainHttpToThisMachineAreUsed)
{
    struct Case
    {
        char const* address;
        char const* accepted;
    };
    Case const cases[] = {
        {"https://www.example.com", "https://www.example.com"},
        {"https://www.example.com/", "https://www.example.com"},
        {" https://www.example.com:8443// ", "https://www.example.com:8443"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost", "http://localhost"},
        {"http://[::1]:81", "http://[::1]:81"},
        {"http://www.example.com", ""},
        {"http://127.0.0.1.example.com", ""},
        {"ftp://www.example.com", ""},
        {"https://user:secret@www.example.com", ""},
        {"www.example.com", ""},
        {"", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(core::urls::acceptedWebSite(QString::fromUtf8(c.address)), c.accepted) << c.address;

    qputenv("VZ_WEB_SITE", "http://www.example.com");
    EXPECT_EQ(core::urls::webAPI(), "");
    qputenv("VZ_WEB_SITE", "https://www.example.com/");
    EXPECT_EQ(core::urls::webAPI(), "https://www.example.com/api");
    EXPECT_EQ(core::urls::webAPI2(), "https://www.example.com/api/2");
    EXPECT_EQ(core::urls::webAPI2Contacts(), "https://www.example.com/api/2/contacts/");
    EXPECT_EQ(core::urls::webAPI2Messaging(), "https://www.example.com/api/2/messages/");
    qunsetenv("VZ_WEB_SITE");
}

TEST_F(WebApiFrame, FailedAnswersAreTracedWithTheirSecretsMasked)
{
    WebApiServer server;
    server.setScript(QJsonArray{
        QJsonObject{{"text", R"({"result":{"status":"error_token","data":{"access_token":"SECRET-1","hmac":"SECRET-2",)"
                             R"("user":{"password":"SECRET-3","email":"SECRET-4@example.com"},"note":"kept"}}})"}}});
    std::string const logged = test_support::textLoggedBy([&] {
        ProbeCommand command(api::GetDevices, "SECRET-0", "get_device_list");
        ASSERT_TRUE(run(command));
        EXPECT_EQ(command.error(), api::ErrorToken);
    });
    EXPECT_NE(logged.find("Error parsing reply: '"), std::string::npos);
    EXPECT_NE(logged.find("kept"), std::string::npos);
    EXPECT_NE(logged.find("Send command type: get_device_list"), std::string::npos);
    for (char const* secret : {"SECRET-0", "SECRET-1", "SECRET-2", "SECRET-3", "SECRET-4"})
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

TEST(WebApiMachineId, IsStableOpaqueAndOfTheMachine)
{
    QString const id = core::misc::machineId();
    EXPECT_EQ(id, core::misc::machineId());
    EXPECT_TRUE(core::misc::isUserIdFormatValid(id)) << id.toStdString();
    EXPECT_EQ(id, id.toLower());
    QByteArray const raw = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(core::misc::machineIdFrom(raw), core::misc::machineIdFrom(raw + "\n"));
    EXPECT_NE(core::misc::machineIdFrom(raw), QString::fromLatin1(raw));
    EXPECT_NE(core::misc::machineIdFrom(raw), core::misc::machineIdFrom("0123456789abcdef0123456789abcdee"));
    EXPECT_EQ(core::misc::machineIdFrom("").size(), 32);
}

} // namespace
