/*
 * Runs the lookup and the sign-in of the three streaming services against scripted bad answers and
 * checks the outcome from outside: error, log line, kept token, opened pages and requests sent.
 * Two tables of failures are crossed with services() to give one parameterized test per pair. Each
 * test completes a row with its "command", hands it to script() before it makes the service
 * object, then waits on a spy for finished(). The rest covers a login token full of URL syntax and
 * a host that has no clients.
 */
#include "tests/libcore/network/web/service/service_fixture.h"

#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <array>

VZ_USE_TEST_MAIN(gui_application);

namespace service_test {
namespace {

using service::Error;

QString const kServiceMessage = QStringLiteral("Live streaming is not enabled on this channel");
QString const kServiceUrl = QStringLiteral("https://help.service.test/live-enable");

// One way a web API answer can fail, and what each service (YouTube, Facebook, Twitch) makes of it.
struct Failure
{
    // Becomes the end of the generated test name, so it must be unique within the table and hold
    // only letters, digits or underscores, as googletest demands.
    char const* name;
    QJsonObject rule; // without its "command"
    // Both arrays are indexed by the Kind value, so their order must stay that of the enum:
    // Youtube 0, Facebook 1, Twitch 2.
    std::array<Error::Type, 3> types;
    // The log line of each service; "%1" is the web API's error number.
    std::array<char const*, 3> lines;
};

// Builds the answer part of a rule. status("access_denied") gives {"result": {"status":
// "access_denied"}}; "data" is left out altogether when the value is null, which is the default.
// This status word sits inside "result", unlike the numeric "status" that the HttpError rows put
// at the top level.
QJsonObject status(char const* word, QJsonValue const& data = QJsonValue())
{
    QJsonObject result{{"status", word}};
    if (!data.isNull())
        result.insert("data", data);
    return QJsonObject{{"result", result}};
}

// The same message and page go into each service's error word, so a row can show that only the
// matching service passes them on.
QJsonObject serviceError(char const* word)
{
    return status(word, QJsonObject{{"message", kServiceMessage}, {"url", kServiceUrl}});
}

// An empty object is not a null value, so success(QJsonObject()) still carries "data": {}.
QJsonObject success(QJsonObject const& data)
{
    return status("success", data);
}

constexpr auto kOther = Error::OtherError;
constexpr auto kNetwork = Error::NetworkError;
constexpr auto kService = Error::ServiceError;
constexpr auto kRefused = Error::TokenRequestFailed;

// These three stop after "error: " because levelOf() searches for a substring, so whatever detail
// follows is accepted.
char const* const kYoutubeOther = "[ YOUTUBE ] Get Youtube server info error: ";
char const* const kFacebookOther = "[ FACEBOOK ] Get Facebook server info error: ";
// Twitch lines carry no service tag. The text does not occur in the other two, where the service's
// name stands between "Get" and "server".
char const* const kTwitchAny = "Get server info error: ";

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
std::vector<Failure> const& lookupFailures()
{
    // One row has to suit all three services. An error word is a ServiceError only for its own
    // service: "youtube_error" gives YouTube the message and page, while Facebook and Twitch
    // report OtherError with number 7. The rows with an unusable "success" spoil the plain address
    // or key and the secure address together, so the answer is useless whichever of them a service
    // reads.
    static std::vector<Failure> const table = {
        {"HttpError",
         QJsonObject{{"status", 500}, {"text", "busy"}},
         {kNetwork, kNetwork, kNetwork},
         {"[ YOUTUBE ] Get Youtube server info network error: 1",
          "[ FACEBOOK ] Get Facebook server info network error: 1", "Get server info error: 1"}},
        {"ConnectionReset",
         QJsonObject{{"reset", true}},
         {kNetwork, kNetwork, kNetwork},
         {"[ YOUTUBE ] Get Youtube server info network error: 1",
          "[ FACEBOOK ] Get Facebook server info network error: 1", "Get server info error: 1"}},
        {"NotJson",
         QJsonObject{{"text", "<html>maintenance</html>"}},
         {kOther, kOther, kOther},
         {"[ YOUTUBE ] Get Youtube server info error: 10", "[ FACEBOOK ] Get Facebook server info error: 10",
          "Get server info error: 10"}},
        {"AccessDenied",
         status("access_denied"),
         {kOther, kOther, kOther},
         {"[ YOUTUBE ] Get Youtube server info error: 2", "[ FACEBOOK ] Get Facebook server info error: 2",
          "Get server info error: 2"}},
        {"YoutubeError",
         serviceError("youtube_error"),
         {kService, kOther, kOther},
         {"[ YOUTUBE ] Get Youtube server info Youtube error: 'Live streaming is not enabled on this channel', url: "
          "'https://help.service.test/live-enable'",
          "[ FACEBOOK ] Get Facebook server info error: 7", "Get server info error: 7"}},
        {"FacebookError",
         serviceError("facebook_error"),
         {kOther, kService, kOther},
         {"[ YOUTUBE ] Get Youtube server info error: 8",
          "[ FACEBOOK ] Get Facebook server info Facebook error: 'Live streaming is not enabled on this channel', "
          "url: 'https://help.service.test/live-enable'",
          "Get server info error: 8"}},
        {"TwitchError",
         serviceError("twitch_error"),
         {kOther, kOther, kService},
         {"[ YOUTUBE ] Get Youtube server info error: 9", "[ FACEBOOK ] Get Facebook server info error: 9",
          "Get server info error: 9"}},
        // Answers that say "success" but cannot be published to.
        {"NoMembers", success(QJsonObject()), {kOther, kOther, kOther}, {kYoutubeOther, kFacebookOther, kTwitchAny}},
        {"MistypedMembers",
         success(QJsonObject{
             {"stream_url", 5}, {"secure_stream_url", QJsonArray{"rtmps://a.test/x"}}, {"stream_key", true}}),
         {kOther, kOther, kOther},
         {kYoutubeOther, kFacebookOther, kTwitchAny}},
        {"NotAnRtmpAddress",
         success(QJsonObject{{"stream_url", "file:///etc/passwd"},
                             {"secure_stream_url", "https://ingest.test/rtmp/k"},
                             {"stream_key", "k-1"}}),
         {kOther, kOther, kOther},
         {kYoutubeOther, kFacebookOther, kTwitchAny}},
        // librtmp reads what follows a blank in a link as options of its own.
        {"BlankInKeyOrAddress",
         success(QJsonObject{{"stream_url", "rtmp://ingest.test/app"},
                             {"secure_stream_url", "rtmps://ingest.test/rtmp/k pubUser=x"},
                             {"stream_key", "k-1 pubUser=x"}}),
         {kOther, kOther, kOther},
         {kYoutubeOther, kFacebookOther, kTwitchAny}},
        {"NoHost",
         success(
             QJsonObject{{"stream_url", "rtmp:///app"}, {"secure_stream_url", "rtmps:/rtmp/k"}, {"stream_key", "k-1"}}),
         {kOther, kOther, kOther},
         {kYoutubeOther, kFacebookOther, kTwitchAny}},
    };
    return table;
}

struct LookupCase
{
    ServiceCase service;
    Failure failure;
};

// googletest finds this by argument-dependent lookup and prints the pair in its messages; without
// it the parameter would appear as raw bytes.
void PrintTo(LookupCase const& c, std::ostream* out)
{
    *out << c.service.name << " " << c.failure.name;
}

// Crosses 3 services with 12 failures, which makes 36 cases.
std::vector<LookupCase> lookupCases()
{
    std::vector<LookupCase> out;
    for (ServiceCase const& s : services()) {
        for (Failure const& f : lookupFailures())
            out.push_back({s, f});
    }
    return out;
}

// A suite of its own is needed because googletest does not let TEST_F and TEST_P share a fixture
// name, and ServiceTest itself is used with TEST_F below.
class LookupFailure : public ServiceTest, public ::testing::WithParamInterface<LookupCase>
{
};

// A lookup with a token held that the web API answers badly: finished() once, with the service's error type
// (the service's own message and page only for its own error), the error's log line, no entry, and no secret in
// the log.
TEST_P(LookupFailure, FinishesWithTheServicesErrorAndLogsIt)
{
    ServiceCase const& s = GetParam().service;
    Failure const& f = GetParam().failure;
    size_t const index = size_t(s.kind);
    // The row is shared and const, so the command is added to a copy.
    QJsonObject rule = f.rule;
    rule.insert("command", "get_stream_info");
    script({rule});
    (rtmp()->*s.setToken)(kToken);
    // A Twitch server chosen that no answer lists: only an answer that is used may clear the choice.
    rtmp()->getTwitchSettings()->setServer("Oslo", "rtmp://osl.twitch.test/app");
    auto const service = make(s.kind);
    // The spy is connected before the request, so even a signal emitted during the call itself is
    // counted.
    QSignalSpy finished(service.get(), &service::BaseRtmpServerInfo::finished);

    // A failed ASSERT inside the lambda leaves only the lambda; the checks below still run on the
    // log gathered so far.
    std::string const log = test_support::textLoggedBy([&] {
        service->requestServerInfo(root());
        ASSERT_TRUE(waitFor(finished));
        // Keeps the event loop running a little longer, so that a second finished() or a late log
        // line would be seen.
        QTest::qWait(100);
    });
    EXPECT_EQ(finished.count(), 1);
    Error const error = service->error();
    EXPECT_EQ(error.type, f.types[index]);
    // For the YoutubeError row this is true at index 0 only; Facebook and Twitch must then show an
    // empty message and page.
    bool const own = f.types[index] == Error::ServiceError;
    EXPECT_EQ(error.message, own ? kServiceMessage : QString());
    EXPECT_EQ(error.url, own ? kServiceUrl : QString());
    EXPECT_TRUE(service->serverInfo().url.isEmpty());
    EXPECT_TRUE(service->serverInfo().uid.isEmpty());
    EXPECT_FALSE(service->specificData().isTwitch());
    EXPECT_EQ(rtmp()->getTwitchSettings()->getServerName(), "Oslo");
    // A failed lookup must not fall back to a new sign-in: no page is opened and no tokens are
    // requested.
    EXPECT_TRUE(browser_.pages.isEmpty());
    EXPECT_TRUE(requests("get_streaming_tokens").empty());
    // YouTube and Facebook log their failures as errors, Twitch at trace level.
    EXPECT_EQ(levelOf(log, f.lines[index]), s.kind == Kind::Twitch ? "TRACE" : "ERROR") << log;
    // The first text is the token held; the others occur in the rejected "success" answers, so a
    // log line that quotes a refused key or address fails here.
    for (char const* secret : {"SVC-TOKEN-91c4", "k-1", "pubUser", "ingest.test"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << "\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Answers, LookupFailure, ::testing::ValuesIn(lookupCases()), [](auto const& info) {
    return std::string(info.param.service.name) + info.param.failure.name;
});

// The token request of a sign-in answered badly: no sign-in page, no token kept, finished() once with the refusal
// (OtherError for Twitch) or the network error.
struct TokenFailure
{
    char const* name;
    // Same form as in Failure; the test adds "get_streaming_tokens".
    QJsonObject rule; // without its "command"
    // True selects NetworkError for each service; false selects the service's own refusal type.
    bool network;
    // Follows "Get streaming tokens error: " and is either the web API's error number or a
    // sentence.
    char const* code; // in the log line
};

std::vector<TokenFailure> const& tokenFailures()
{
    // The last three rows report success without a usable login token. NoLoginToken does carry a
    // streaming token, which must be neither kept nor logged.
    static std::vector<TokenFailure> const table = {
        {"HttpError", QJsonObject{{"status", 503}, {"text", "unavailable"}}, true, "1"},
        {"AccessDenied", status("access_denied"), false, "2"},
        {"NotJson", QJsonObject{{"text", "not json"}}, false, "10"},
        {"NoTokens", success(QJsonObject()), false, "the answer carries no tokens"},
        {"MistypedTokens", success(QJsonObject{{"login_token", 5}, {"token", QJsonObject{{"a", 1}}}}), false,
         "the answer carries no tokens"},
        {"NoLoginToken", success(QJsonObject{{"token", "SVC-TOKEN-91c4"}}), false, "the answer carries no tokens"},
    };
    return table;
}

struct TokenCase
{
    ServiceCase service;
    TokenFailure failure;
};

void PrintTo(TokenCase const& c, std::ostream* out)
{
    *out << c.service.name << " " << c.failure.name;
}

// 3 services times 6 failures, so 18 cases.
std::vector<TokenCase> tokenCases()
{
    std::vector<TokenCase> out;
    for (ServiceCase const& s : services()) {
        for (TokenFailure const& f : tokenFailures())
            out.push_back({s, f});
    }
    return out;
}

class TokenRequestFailure : public ServiceTest, public ::testing::WithParamInterface<TokenCase>
{
};

TEST_P(TokenRequestFailure, EndsTheSignInBeforeTheBrowser)
{
    ServiceCase const& s = GetParam().service;
    TokenFailure const& f = GetParam().failure;
    QJsonObject rule = f.rule;
    rule.insert("command", "get_streaming_tokens");
    // A good ingest answer is scripted too, so a sign-in that wrongly went on would find one; the
    // check for "get_stream_info" requests below shows that it stopped.
    script({rule, ingest(s.kind)});
    auto const service = make(s.kind);
    QSignalSpy finished(service.get(), &service::BaseRtmpServerInfo::finished);

    std::string const log = test_support::textLoggedBy([&] {
        // The fixture has cleared the stored tokens, so the sign-in starts with none.
        service->login(root());
        ASSERT_TRUE(waitFor(finished));
        QTest::qWait(100);
    });
    EXPECT_EQ(finished.count(), 1);
    Error::Type const refused = s.kind == Kind::Twitch ? Error::OtherError : Error::TokenRequestFailed;
    // With AccessDenied, YouTube and Facebook give TokenRequestFailed and Twitch OtherError; with
    // HttpError all three give NetworkError.
    EXPECT_EQ(service->error().type, f.network ? Error::NetworkError : refused);
    EXPECT_TRUE(browser_.pages.isEmpty());
    EXPECT_FALSE(service->hasToken());
    EXPECT_EQ((rtmp()->*s.token)(), QString());
    EXPECT_FALSE(service->isNewConnection());
    EXPECT_TRUE(requests("get_stream_info").empty());
    std::string const tag = s.kind == Kind::Youtube ? "[ YOUTUBE ] " : s.kind == Kind::Facebook ? "[ FACEBOOK ] " : "";
    // All three services log this failure as an error, unlike the lookup, where Twitch stays at
    // trace level.
    EXPECT_EQ(levelOf(log, tag + "Get streaming tokens error: " + f.code), "ERROR") << log;
    EXPECT_EQ(log.find("SVC-TOKEN-91c4"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Answers, TokenRequestFailure, ::testing::ValuesIn(tokenCases()), [](auto const& info) {
    return std::string(info.param.service.name) + info.param.failure.name;
});

// The login token comes from the web API: whatever it holds, it stays the one value of the page's "token".
TEST_F(ServiceTest, TheLoginTokenStaysOneValueOfTheSignInPage)
{
    // Each part would change the URL if inserted raw: "&" starts another item, "#" starts the
    // fragment, and "%41" decodes to "A".
    QString const odd = QStringLiteral("a+b&next=http://evil.test/#frag %41");
    script({tokens(odd, kToken)});
    setPushPlan(notifyAfterPages(1, Kind::Youtube));
    service::YoutubeRtmpServerInfo service(root());
    QSignalSpy finished(&service, &service::BaseRtmpServerInfo::finished);
    service.login(root());
    ASSERT_TRUE(waitFor(finished));
    // Must be an ASSERT, since the next line reads the first page.
    ASSERT_EQ(browser_.pages.size(), 1);
    QUrl const page = browser_.pages[0];
    EXPECT_EQ(page.host(), "127.0.0.1");
    EXPECT_EQ(page.path(), "/site/youtubeconnection");
    EXPECT_FALSE(page.hasFragment());
    QUrlQuery const query(page);
    // A raw "&" would split off a second item named "next".
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1);
    EXPECT_EQ(query.queryItemValue("token", QUrl::FullyDecoded), odd);
}

class HostWithoutClients : public ServiceTest, public ::testing::WithParamInterface<ServiceCase>
{
};

// A host with no web API client: the sign-in and the lookup each finish once with OtherError, and neither reaches
// the web API. The host handed to the request is the one used, not the engine root YouTube was built with.
TEST_P(HostWithoutClients, FinishesTheSignInAndTheLookupWithAnErrorAndSendsNothing)
{
    ServiceCase const& c = GetParam();
    // A null root makes both clients null while the frame size stays valid. Declared before the
    // service, the host also outlives it.
    TestHost host(nullptr, QSize(1280, 720));
    std::unique_ptr<service::BaseRtmpServerInfo> const service = make(c.kind);
    QSignalSpy finished(service.get(), &service::BaseRtmpServerInfo::finished);

    service->login(&host);
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(service->error().type, Error::OtherError);

    (rtmp()->*c.setToken)(kToken);
    // With the token now set, the lookup has one to use, so the absent client is what it meets.
    service->requestServerInfo(&host);
    // The spy still holds the signal of the sign-in, so the lookup's own is the second.
    ASSERT_TRUE(waitFor(finished, 2));
    EXPECT_EQ(service->error().type, Error::OtherError);
    EXPECT_TRUE(browser_.pages.isEmpty());
    // The fixture's root does have working clients, so a service that used it instead of the given
    // host would leave requests here.
    EXPECT_TRUE(requests("get_streaming_tokens").empty());
    EXPECT_TRUE(requests("get_stream_info").empty());
    EXPECT_EQ(finished.count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Services, HostWithoutClients, ::testing::ValuesIn(services()),
                         [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace service_test
