/*
 * Runs the update check against local HTTP servers and tests the libcurl write callback that
 * collects an answer's body. A server is set up with a fixed answer, the check is given its base
 * URL, and the tests compare the version returned, often together with the server's access log. An
 * empty string stands for "nothing newer" and for every failure tried here, so the log is what
 * tells a rejected answer from a request that was not made. The network layer is started once for
 * the whole program, and its request timeouts are shared by all tests.
 */
#include "libcore/misc/check_new_version.h"

#include "libcore/misc/identity.h"
#include "libcore/misc/version.h"
#include "libcore/network/http.h"
#include "libcore/network/timeouts.h"

#include "tests/libcore/misc/update_service.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

namespace {

using core::misc::checkNewVersion;
using misc_test::kLatestVersionPage;

// Registered as a global environment, so googletest owns the object, runs SetUp() before the first
// test and TearDown() after the last. A failed init() is fatal there, and no test is run.
class NetworkEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(core::network::init(), 0); }
    void TearDown() override { core::network::deinit(); }
};

::testing::Environment* const kNetworkEnvironment = ::testing::AddGlobalTestEnvironment(new NetworkEnvironment);

// The update service answering every request with one fixed status and body.
std::string serviceAnswering(int status, std::string const& body)
{
    // "location =" matches the exact path and leaves the query out of the comparison, so the
    // check's arguments do not matter here. The body stands in single quotes, so it must not
    // contain one itself.
    return "location = " + kLatestVersionPage + " { default_type application/json; return " + std::to_string(status) +
           " '" + body + "'; }";
}

QString hostOf(std::string const& url)
{
    return QString::fromStdString(url);
}

struct AnswerCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    char const* name;
    int status;
    char const* body;
    char const* newer; // what the check answers
};

// The running version is 0.1.0.1.
AnswerCase const kAnswers[] = {
    {"NewerThreeNumbers", 200, R"({"version":"0.1.1"})", "0.1.1"},
    {"NewerFourthNumber", 200, R"({"version":"0.1.0.2"})", "0.1.0.2"},
    {"NewerMajorAmongOtherMembers", 200, R"({"whatsnew":"<ul/>","version":"10.0.0.0","size":1})", "10.0.0.0"},
    {"Equal", 200, R"({"version":"0.1.0.1"})", ""},
    {"OlderByTheMissingFourthNumber", 200, R"({"version":"0.1.0"})", ""},
    {"Older", 200, R"({"version":"0.0.9.9"})", ""},
    {"NotFoundWithANewerVersion", 404, R"({"version":"9.9.9"})", ""},
    {"ServerErrorWithANewerVersion", 500, R"({"version":"9.9.9"})", ""},
    {"VersionAsANumber", 200, R"({"version":9})", ""},
    {"VersionWithTwoNumbers", 200, R"({"version":"9.0"})", ""},
    {"VersionWithFiveNumbers", 200, R"({"version":"9.0.0.0.0"})", ""},
    {"VersionWithABlank", 200, R"({"version":" 9.0.0"})", ""},
    {"EmptyVersion", 200, R"({"version":""})", ""},
    {"NullVersion", 200, R"({"version":null})", ""},
    {"NoVersionMember", 200, R"({"latest":"9.9.9"})", ""},
    {"ArrayDocument", 200, R"([{"version":"9.9.9"}])", ""},
    {"NotJson", 200, "<html>9.9.9</html>", ""},
    {"TruncatedJson", 200, R"({"version":"9.9.9")", ""},
    {"EmptyBody", 200, "", ""},
};

class CheckNewVersionAnswer : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(CheckNewVersionAnswer, TellsANewerVersionOnlyFromAValidSuccessfulAnswer)
{
    ASSERT_EQ(core::misc::applicationVersion(), QStringLiteral("0.1.0.1"));
    AnswerCase const& c = GetParam();
    test_support::NginxServer service(serviceAnswering(c.status, c.body));
    EXPECT_EQ(checkNewVersion(hostOf(service.url(""))), QString::fromLatin1(c.newer));
    // Most rows expect an empty answer, which a check that asked nobody would also give. One log
    // entry proves that the service was asked, and asked once.
    ASSERT_EQ(service.accessLog(1).size(), 1u) << service.errorLog();
    EXPECT_EQ(service.accessLog(1)[0].status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Answers, CheckNewVersionAnswer, ::testing::ValuesIn(kAnswers),
                         [](::testing::TestParamInfo<AnswerCase> const& info) { return info.param.name; });

TEST(CheckNewVersion, AsksWithTheProgramsArgumentsAndUserAgent)
{
    test_support::NginxServer service(serviceAnswering(200, R"({"version":"0.2.0"})"));
    // A trailing slash on the host does not double the one of the path.
    ASSERT_EQ(checkNewVersion(hostOf(service.url("/"))), QStringLiteral("0.2.0"));

    auto const log = service.accessLog(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "GET");
    // The log holds the request target as it was sent, so the order of the arguments counts as
    // well as their values.
    EXPECT_EQ(log[0].uri, kLatestVersionPage +
                              "?whatsnew=yes&v=0.1.0.1&l=en&p=" + core::misc::campaignId().toStdString() +
                              "&uid=" + core::misc::userId().toStdString() + "&appname=Vezmora");
    EXPECT_EQ(log[0].userAgent, core::misc::commonUserAgent().toStdString());
}

TEST(CheckNewVersion, AnUnreachableOrSilentServiceGivesNothing)
{
    // The timeouts are global state: they are shortened for this test and put back at its end. The
    // checks in between are EXPECT and not ASSERT, so a failure still reaches the restoring line.
    core::network::RequestTimeouts const saved = core::network::requestTimeouts();
    core::network::setRequestTimeouts({std::chrono::milliseconds(1000), std::chrono::milliseconds(1000)});

    // Nothing is expected to listen on a free port, so this covers a failed connection; the silent
    // server below covers the wait for an answer.
    EXPECT_EQ(checkNewVersion(hostOf("http://127.0.0.1:" + std::to_string(test_support::freeLoopbackPort()))),
              QString());

    test_support::SilentServer silent;
    auto const start = std::chrono::steady_clock::now();
    EXPECT_EQ(checkNewVersion(hostOf("http://127.0.0.1:" + std::to_string(silent.port()))), QString());
    // Only the timeouts of 1 s end this request; 10 s leaves room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    core::network::setRequestTimeouts(saved);
}

TEST(CheckNewVersion, WithoutAHostNothingIsAskedAndNothingIsAnError)
{
    // The variable that once named the update host is no fallback.
    test_support::NginxServer service(serviceAnswering(200, R"({"version":"0.2.0"})"));
    // The variable points at a live service offering 0.2.0, so reading it would show both as a
    // returned version and as an entry in the access log.
    setenv("VEZMORA_UPDATE_SERVER", service.url("").c_str(), 1);
    // Null, blank and a lone slash all count as no host.
    for (QString const& host : {QString(), QStringLiteral(" "), QStringLiteral("/")}) {
        auto const records = test_support::recordsLoggedBy([&] { EXPECT_EQ(checkNewVersion(host), QString()); });
        ASSERT_EQ(records.size(), 1u) << host.toStdString();
        EXPECT_EQ(records[0].level, "INFO");
        EXPECT_EQ(records[0].text, "No update host is set: no update check is made");
    }
    unsetenv("VEZMORA_UPDATE_SERVER");
    EXPECT_TRUE(service.accessLog(0).empty());
}

TEST(VersionReceive, CollectsABodyThatArrivesInManyPieces)
{
    test_support::NginxServer service("");
    std::string body;
    // The running numbers make the text differ from place to place, so a lost, repeated or swapped
    // piece would show in the final comparison.
    for (int i = 0; body.size() < 300000; ++i) {
        body += std::to_string(i) + ",";
    }
    std::ofstream(service.root() / "big.json", std::ios::binary) << body;

    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    std::string received;
    int pieces = 0;
    struct Counter
    {
        std::string* target;
        int* pieces;
    } counter{&received, &pieces};
    // curl_easy_setopt() is variadic and cannot convert a lambda, so it is first turned into a
    // plain function pointer. That rules out captures, and the state travels through the user
    // pointer. The result of versionReceive() is passed on unchanged, because libcurl aborts the
    // transfer when it differs from the bytes delivered.
    curl_write_callback const write = [](char* data, size_t size, size_t count, void* user) -> size_t {
        auto* c = static_cast<Counter*>(user);
        ++*c->pieces;
        return core::misc::versionReceive(data, size, count, c->target);
    };
    std::string const url = service.url("/big.json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &counter);
    core::network::applyRequestTimeouts(curl);
    ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_easy_cleanup(curl);

    // By default libcurl hands over at most 16 KB a call, so 300,000 bytes need at least 19. With
    // a single piece the test would not show that pieces are appended.
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(received.size(), body.size());
    EXPECT_EQ(received, body);
}

TEST(VersionReceive, AnswersTheBytesTakenAndZeroWhenItCannotTakeThem)
{
    std::string target = "ab";
    char const data[] = "0123456789";
    // The length is size times count, 2 * 3 = 6, so "012345" is appended to the "ab" already
    // there.
    EXPECT_EQ(core::misc::versionReceive(const_cast<char*>(data), 2, 3, &target), 6u);
    EXPECT_EQ(target, "ab012345");
    // Here 0 is no refusal: no bytes were offered and none were taken.
    EXPECT_EQ(core::misc::versionReceive(const_cast<char*>(data), 1, 0, &target), 0u);
    EXPECT_EQ(target, "ab012345");

    EXPECT_EQ(core::misc::versionReceive(const_cast<char*>(data), 1, 4, nullptr), 0u);
    EXPECT_EQ(core::misc::versionReceive(nullptr, 1, 4, &target), 0u);
    // Twice the largest size_t wraps round to that maximum less 1. The product must be refused
    // before it is used as a length, as data holds only 11 bytes.
    EXPECT_EQ(core::misc::versionReceive(const_cast<char*>(data), 2, std::numeric_limits<std::size_t>::max(), &target),
              0u);
    // A refused call leaves the text collected so far as it was.
    EXPECT_EQ(target, "ab012345");
}

} // namespace
