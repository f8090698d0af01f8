/*
 * Sends requests through the blocking HTTP helpers to an nginx server that answers with redirects,
 * and checks what becomes of the method, the body and the credentials on the way. A second server
 * on another port stands for a foreign origin; it has to be running first, because its port is
 * written into the redirects of the first one. What the client got is read from the returned
 * response, and what really arrived is read from the servers' access logs or from a location that
 * echoes two request headers.
 */
#include "libcore/network/http.h"

#include "tests/libcore/network/http_test_helpers.h"
#include "tests/support/http_servers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace http = core::network::http;
using http::Headers;
using http::ResponsePtr;

// With the first three codes the tests expect a POST or PUT to arrive as a GET without its body;
// 307 and 308 must keep method and body.
int const kCodes[] = {301, 302, 303, 307, 308};

// Both servers have a sink and an echo of the credentials; the first one also redirects, to itself ("same")
// and to the second one ("other").
std::string commonLocations()
{
    // Without `absolute_redirect off` nginx would turn a target such as /sink into a full address
    // of its own making. A header that was not sent expands to nothing in the echo, so a request
    // with only "X-Keep: kept" is answered "[|kept]".
    return R"(
    absolute_redirect off;
    location = /sink { proxy_pass http://127.0.0.1:@PORT@/__sink; }
    location = /echo { return 200 "[$http_authorization|$http_x_keep]"; }
)";
}

std::string redirectLocations(int otherPort)
{
    std::string const other = "http://127.0.0.1:" + std::to_string(otherPort);
    std::string text = commonLocations();
    for (int code : kCodes) {
        std::string const c = std::to_string(code);
        // For 307 these two lines give /same/307, which answers 307 with /sink, and /other/307,
        // which answers 307 with the full address of the sink on the other port.
        text += "location = /same/" + c + " { return " + c + " /sink; }\n";
        text += "location = /other/" + c + " { return " + c + " " + other + "/sink; }\n";
    }
    text += "location = /echo-same { return 303 /echo; }\n";
    text += "location = /echo-other { return 302 " + other + "/echo; }\n";
    text += "location = /echo-other-307 { return 307 " + other + "/echo; }\n";
    // /hop<n> takes n redirects to arrive.
    text += "location = /hop0 { return 200 \"arrived\"; }\n";
    // /hop10 needs ten redirects to reach /hop0, and /hop11 needs one more than the helpers are
    // expected to follow.
    for (int n = 1; n <= 11; ++n)
        text += "location = /hop" + std::to_string(n) + " { return 302 /hop" + std::to_string(n - 1) + "; }\n";
    // A 307 keeps the method, so a POST sent here is repeated as a POST, with its body, each time
    // round.
    text += "location = /loop { return 307 /loop; }\n";
    text += "location = /ftp { return 302 ftp://127.0.0.1:1/file; }\n";
    return text;
}

// `method` is what the log must show when a redirect keeps the method; `name` only labels
// failures.
struct BodyHelper
{
    char const* name;
    char const* method;
    std::function<ResponsePtr(std::string const& url)> call;
};

class HttpRedirectsTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so both logs start without lines from an earlier
    // test. The form file lies beside the server root, not in it, and the temporary stream closes
    // at the end of its statement, so the contents are on disk before a helper reads them.
    void SetUp() override
    {
        other_ = std::make_unique<test_support::NginxServer>(commonLocations());
        first_ = std::make_unique<test_support::NginxServer>(redirectLocations(other_->port()));
        file_ = (first_->root().parent_path() / "form-file.txt").string();
        std::ofstream(file_, std::ios::binary) << "payload-in-file";
    }

    std::vector<BodyHelper> bodyHelpers() const
    {
        // The form's lambda holds its own copy of the path and so does not depend on the fixture
        // object.
        std::string const file = file_;
        return {
            {"post", "POST", [](std::string const& url) { return http::post(url, "payload=1"); }},
            {"post with headers", "POST",
             [](std::string const& url) { return http::post(url, "payload=1", Headers{}, nullptr); }},
            {"postForm", "POST",
             [file](std::string const& url) {
                 // The field is named "payload" so that one search for that word finds the body of
                 // every helper, multipart or not.
                 return http::postForm(url, {{"payload", "1"}}, {{"f", file}}, {}, nullptr);
             }},
            {"put", "PUT",
             [](std::string const& url) {
                 std::string const body = "payload=1";
                 return http::put(url, std::vector<char>(body.begin(), body.end()), {}, nullptr);
             }},
        };
    }

    std::unique_ptr<test_support::NginxServer> other_;
    std::unique_ptr<test_support::NginxServer> first_;
    std::string file_;
};

// Runs each helper with each code, once within the first server and once across to the other. A
// body may follow a redirect only to the same origin; towards another one, either the request
// turns into a GET without a body or the redirect is not followed at all.
TEST_F(HttpRedirectsTest, ABodyGoesOnOnlyWithinItsOrigin)
{
    for (BodyHelper const& helper : bodyHelpers()) {
        for (int code : kCodes) {
            for (bool const toOther : {false, true}) {
                std::string const where = helper.name + std::string(" ") + std::to_string(code) +
                                          (toOther ? " to the other origin" : " within the origin");
                test_support::NginxServer& target = toOther ? *other_ : *first_;
                // The same two servers serve all the cases, so the log keeps growing and each case
                // counts from where it stood before.
                size_t const before = target.accessLog().size();
                ResponsePtr const response =
                    helper.call(first_->url((toOther ? "/other/" : "/same/") + std::to_string(code)));
                bool const keepsMethod = code == 307 || code == 308;

                // Following here would hand the body to a foreign origin.
                if (keepsMethod && toOther) {
                    // Not followed: the redirect is the answer, and the other server saw nothing.
                    EXPECT_FALSE(response->isOk()) << where;
                    EXPECT_EQ(http_test::lastStatusInHeader(*response), code) << where;
                    EXPECT_EQ(other_->accessLog().size(), before) << where;
                    continue;
                }
                EXPECT_TRUE(response->isOk()) << where;
                EXPECT_EQ(response->text(), "sunk") << where << ": only the last answer's body is kept";
                // Within the origin one server logs both the redirect and the arrival; across
                // origins the target logs the arrival alone. With 4 lines before, that means 6 or
                // 5 lines, and the arrival is the last one.
                auto const log = target.accessLog(before + (toOther ? 1 : 2));
                ASSERT_FALSE(log.empty()) << where;
                auto const& arrived = log.back();
                EXPECT_EQ(arrived.uri, "/sink") << where;
                if (keepsMethod) {
                    EXPECT_EQ(arrived.method, helper.method) << where;
                    EXPECT_NE(arrived.body.find("payload"), std::string::npos) << where << ": " << arrived.body;
                } else {
                    EXPECT_EQ(arrived.method, "GET") << where;
                    // A request turned into a GET must drop the announced length too, or the
                    // server would wait for a body that never comes.
                    EXPECT_TRUE(http_test::absentInLog(arrived.contentLength)) << where;
                    EXPECT_EQ(arrived.body.find("payload"), std::string::npos) << where;
                }
            }
        }
    }
}

TEST_F(HttpRedirectsTest, TenRedirectsAreFollowedAndAnEleventhIsTheAnswer)
{
    struct Case
    {
        char const* name;
        std::function<ResponsePtr(std::string const&)> call;
    } const cases[] = {
        {"get with progress", [](std::string const& url) { return http::get(url, nullptr); }},
        {"get with headers", [](std::string const& url) { return http::get(url, Headers{}); }},
        {"post", [](std::string const& url) { return http::post(url, "a=1"); }},
        {"put", [](std::string const& url) { return http::put(url, {'a'}, {}, nullptr); }},
    };
    for (auto const& c : cases) {
        ResponsePtr const arrived = c.call(first_->url("/hop10"));
        EXPECT_TRUE(arrived->isOk()) << c.name;
        EXPECT_EQ(arrived->text(), "arrived") << c.name;

        // After ten redirects from /hop11 the client stands at /hop1, whose own 302 is then handed
        // back as the answer.
        ResponsePtr const tooMany = c.call(first_->url("/hop11"));
        EXPECT_FALSE(tooMany->isOk()) << c.name;
        EXPECT_EQ(http_test::lastStatusInHeader(*tooMany), 302) << c.name;
    }
}

TEST_F(HttpRedirectsTest, ARedirectLoopEndsAfterTenRepeats)
{
    ResponsePtr const response = http::post(first_->url("/loop"), "payload=1", Headers{}, nullptr);
    EXPECT_FALSE(response->isOk());
    EXPECT_EQ(http_test::lastStatusInHeader(*response), 307);
    // One first request and ten repeats make eleven lines. The length 9 below is that of
    // "payload=1".
    auto const log = first_->accessLog(11);
    EXPECT_EQ(log.size(), 11u);
    // Every repeat announced the body again (a location that only redirects does not read it).
    for (auto const& entry : log)
        EXPECT_EQ(entry.contentLength, "9");
}

// The target is an ftp address, so the redirect has to fail although the server that sent it is a
// proper HTTP one. For the POST the test also checks that the 302 itself is the answer.
TEST_F(HttpRedirectsTest, OnlyHttpAndHttpsTargetsAreFollowed)
{
    EXPECT_FALSE(http::get(first_->url("/ftp"), nullptr)->isOk());
    EXPECT_FALSE(http::get(first_->url("/ftp"), Headers{})->isOk());
    ResponsePtr const posted = http::post(first_->url("/ftp"), "a=1");
    EXPECT_FALSE(posted->isOk());
    EXPECT_EQ(http_test::lastStatusInHeader(*posted), 302);
}

TEST_F(HttpRedirectsTest, CredentialsOfTheHeaderMapStayWithTheirOrigin)
{
    Headers const headers{{"Authorization", "Bearer secret"}, {"X-Keep", "kept"}};
    EXPECT_EQ(http::post(first_->url("/echo-same"), "a=1", headers, nullptr)->text(), "[Bearer secret|kept]");
    EXPECT_EQ(http::post(first_->url("/echo-other"), "a=1", headers, nullptr)->text(), "[|kept]");
    EXPECT_EQ(http::put(first_->url("/echo-other"), {'a'}, headers, nullptr)->text(), "[|kept]");
    // The same rule as libcurl's own when it follows.
    EXPECT_EQ(http::get(first_->url("/echo-other"), headers)->text(), "[|kept]");
    // Even a 307, which changes nothing else about the request, must not carry the credentials
    // across.
    EXPECT_EQ(http::get(first_->url("/echo-other-307"), headers)->text(), "[|kept]");
}

} // namespace
