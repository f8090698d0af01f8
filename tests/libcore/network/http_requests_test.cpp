/*
 * Checks what each blocking HTTP helper puts on the wire and what it hands back, using one nginx
 * server per test. Requests mostly go to a sink location, and the server's access log then tells
 * which method, headers and body arrived; other locations echo headers or answer with an error.
 * The helpers block until they are done, so log lines come in the order of the calls and can be
 * matched with them by index.
 */
#include "libcore/network/http.h"

#include "libcore/misc/identity.h"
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

// /missing sends a page along with its 404, so a test can tell a kept error body from a lost one.
// In /echo a header that was not sent leaves its place between the bars empty.
char const kLocations[] = R"(
    location = /hello { return 200 "hello"; }
    location = /missing { return 404 "no such page"; }
    location = /sink { proxy_pass http://127.0.0.1:@PORT@/__sink; }
    location = /echo { return 200 "$http_x_first|$http_x_second|$http_authorization"; }
)";

// Pairs a call with the method the server must log for it, so that one loop can cover the whole
// family.
struct Helper
{
    char const* name;
    char const* method;
    std::function<ResponsePtr(std::string const& url)> call;
};

// Every member of the family, each with what it needs to send something.
std::vector<Helper> allHelpers(std::string const& file)
{
    // The order matters to callers that compare log line i with entry i.
    return {
        {"get with progress", "GET", [](std::string const& url) { return http::get(url, nullptr); }},
        {"get with headers", "GET",
         [](std::string const& url) {
             return http::get(url, Headers{{"X-A", "1"}});
         }},
        {"post", "POST", [](std::string const& url) { return http::post(url, "a=1"); }},
        {"post with headers", "POST",
         [](std::string const& url) {
             return http::post(url, "a=1", Headers{{"X-A", "1"}}, nullptr);
         }},
        {"postForm", "POST",
         [file](std::string const& url) {
             // The lambda owns a copy of the path, so the list may outlive the string it was built
             // from.
             return http::postForm(url, Headers{{"a", "1"}}, Headers{{"f", file}}, Headers{}, nullptr);
         }},
        {"put", "PUT",
         [](std::string const& url) {
             return http::put(url, {'x', 'y'}, Headers{}, nullptr);
         }},
    };
}

class HttpRequestsTest : public ::testing::Test
{
protected:
    // Each test has its own server, so a log starts empty and line counts need no offset. The
    // upload file is put beside the server root, where no request can fetch it by name.
    void SetUp() override
    {
        nginx_ = std::make_unique<test_support::NginxServer>(kLocations);
        file_ = (nginx_->root().parent_path() / "upload.txt").string();
        std::ofstream(file_, std::ios::binary) << "file-contents-xyz";
    }

    test_support::NginxServer& nginx() { return *nginx_; }

    std::unique_ptr<test_support::NginxServer> nginx_;
    std::string file_;
};

TEST_F(HttpRequestsTest, EveryHelperUsesItsMethodAndTheCommonUserAgent)
{
    std::string const agent = core::misc::commonUserAgent().toStdString();
    ASSERT_FALSE(agent.empty());
    auto const helpers = allHelpers(file_);
    for (Helper const& helper : helpers) {
        ResponsePtr const response = helper.call(nginx().url("/sink"));
        EXPECT_TRUE(response->isOk()) << helper.name;
        EXPECT_EQ(response->text(), "sunk") << helper.name;
    }
    // Asks for one line per helper. The count has to match before the loop below may use the same
    // index for both lists.
    auto const log = nginx().accessLog(helpers.size());
    ASSERT_EQ(log.size(), helpers.size()) << nginx().errorLog();
    for (size_t i = 0; i < helpers.size(); ++i) {
        EXPECT_EQ(log[i].method, helpers[i].method) << helpers[i].name;
        EXPECT_EQ(log[i].userAgent, agent) << helpers[i].name;
    }
}

// A client that sends "Expect: 100-continue" holds its body back until the server agrees or a wait
// runs out, which would slow every large upload. The log must therefore show no Expect header, and
// the body must still arrive whole.
TEST_F(HttpRequestsTest, HelpersWithABodyNeverWaitForAContinueAnswer)
{
    // libcurl would ask for "100-continue" before a body of this size.
    std::string const big(2 * 1024 * 1024, 'b');
    std::string const bigFile = (nginx().root().parent_path() / "big.txt").string();
    std::ofstream(bigFile, std::ios::binary) << big;

    // The lambdas capture by reference, which holds because they run only inside this test, while
    // `big` and the server exist.
    struct Case
    {
        char const* name;
        std::function<ResponsePtr()> call;
    } const cases[] = {
        {"post with headers", [&] { return http::post(nginx().url("/sink"), big, Headers{}, nullptr); }},
        {"postForm",
         [&] {
             return http::postForm(nginx().url("/sink"), {}, {{"f", bigFile}}, {}, nullptr);
         }},
        {"put",
         [&] { return http::put(nginx().url("/sink"), std::vector<char>(big.begin(), big.end()), {}, nullptr); }},
    };
    for (Case const& c : cases)
        EXPECT_TRUE(c.call()->isOk()) << c.name;

    auto const log = nginx().accessLog(std::size(cases));
    ASSERT_EQ(log.size(), std::size(cases));
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_TRUE(http_test::absentInLog(log[i].expect)) << cases[i].name << ": " << log[i].expect;
        // Searched for rather than compared, because postForm wraps the file in multipart
        // boundaries and part headers.
        EXPECT_NE(log[i].body.find(big), std::string::npos) << cases[i].name << ": the body did not arrive whole";
    }
}

// Posted bodies are treated as C text by both overloads: what follows a zero byte is not sent, and
// the announced length agrees with the shortened text.
TEST_F(HttpRequestsTest, PostedTextEndsAtItsFirstZeroByte)
{
    // The explicit 7 keeps the zero and "b=2" in the string; without it the constructor itself
    // would stop after "a=1" and the test would prove nothing.
    std::string const body("a=1\0b=2", 7);
    EXPECT_TRUE(http::post(nginx().url("/sink"), body)->isOk());
    EXPECT_TRUE(http::post(nginx().url("/sink"), body, Headers{}, nullptr)->isOk());

    auto const log = nginx().accessLog(2);
    ASSERT_EQ(log.size(), 2u);
    for (auto const& entry : log) {
        EXPECT_EQ(entry.body, "a=1");
        EXPECT_EQ(entry.contentLength, "3");
        EXPECT_EQ(entry.contentType, "application/x-www-form-urlencoded");
    }
}

// An empty body must still go out as a POST, not fall back to a GET, but with neither
// Content-Length nor Content-Type.
TEST_F(HttpRequestsTest, AnEmptyPostAnnouncesNeitherLengthNorType)
{
    ResponsePtr const response = http::post(nginx().url("/sink"), std::string(), Headers{{"X-A", "1"}}, nullptr);
    EXPECT_TRUE(response->isOk());
    auto const log = nginx().accessLog(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_TRUE(http_test::absentInLog(log[0].contentLength)) << log[0].contentLength;
    EXPECT_TRUE(http_test::absentInLog(log[0].contentType)) << log[0].contentType;
    EXPECT_TRUE(http_test::absentInLog(log[0].body)) << log[0].body;
}

TEST_F(HttpRequestsTest, PostFormSendsEveryFieldAndTheFileContents)
{
    ResponsePtr const response = http::postForm(nginx().url("/sink"), {{"alpha", "first value"}, {"beta", "2"}},
                                                {{"upload", file_}}, {}, nullptr);
    EXPECT_TRUE(response->isOk());
    auto const log = nginx().accessLog(1);
    ASSERT_EQ(log.size(), 1u);
    // The boundary differs from request to request, so only the text in front of it is compared.
    EXPECT_EQ(log[0].contentType.rfind("multipart/form-data; boundary=", 0), 0u) << log[0].contentType;
    std::string const& body = log[0].body;
    for (char const* piece : {"name=\"alpha\"", "first value", "name=\"beta\"", "name=\"upload\"",
                              "filename=\"upload.txt\"", "file-contents-xyz"})
        EXPECT_NE(body.find(piece), std::string::npos) << piece << " missing from\n" << body;
    EXPECT_LT(body.find("name=\"alpha\""), body.find("name=\"upload\"")) << "fields come before files";
}

// A file that cannot be read shows up as a failed response with no text, not as an exception or a
// form that lacks the file.
TEST_F(HttpRequestsTest, PostFormWithAMissingFileFailsWithoutAnAnswer)
{
    ResponsePtr const response =
        http::postForm(nginx().url("/sink"), {{"a", "1"}}, {{"upload", file_ + ".missing"}}, {}, nullptr);
    EXPECT_FALSE(response->isOk());
    EXPECT_TRUE(response->text().empty());
}

TEST_F(HttpRequestsTest, PutSendsTheWholeBodyWithItsSize)
{
    std::vector<char> body;
    // 70000 bytes exceed libcurl's default upload buffer of 64 KiB, so the body has to be handed
    // over in several pieces. The repeating alphabet makes a piece that is lost or out of place
    // visible in the comparison.
    for (int i = 0; i < 70000; ++i)
        body.push_back(static_cast<char>('a' + i % 26));
    body[10] = '\0'; // unlike posted text, an upload is bytes
    EXPECT_TRUE(http::put(nginx().url("/sink"), body, {}, nullptr)->isOk());
    auto const log = nginx().accessLog(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "PUT");
    // The length must be 70000, the full vector, although byte 10 is zero.
    EXPECT_EQ(log[0].contentLength, std::to_string(body.size()));
    EXPECT_EQ(log[0].body, std::string(body.begin(), body.end()));
}

TEST_F(HttpRequestsTest, HeaderMapLinesArrive)
{
    Headers const headers{{"X-First", "one"}, {"X-Second", "two words"}, {"Authorization", "Bearer token-1"}};
    EXPECT_EQ(http::get(nginx().url("/echo"), headers)->text(), "one|two words|Bearer token-1");
    EXPECT_EQ(http::post(nginx().url("/echo"), "a=1", headers, nullptr)->text(), "one|two words|Bearer token-1");
    // An empty post drops the headers about its body, and this line checks that the caller's own
    // headers are still sent.
    EXPECT_EQ(http::post(nginx().url("/echo"), "", headers, nullptr)->text(), "one|two words|Bearer token-1");
    EXPECT_EQ(http::postForm(nginx().url("/echo"), {{"a", "1"}}, {}, headers, nullptr)->text(),
              "one|two words|Bearer token-1");
    EXPECT_EQ(http::put(nginx().url("/echo"), {'x'}, headers, nullptr)->text(), "one|two words|Bearer token-1");
}

// A 404 counts as failure for isOk(), yet the page and the header block stay readable, so a caller
// can show what the server said.
TEST_F(HttpRequestsTest, AnErrorStatusKeepsItsPage)
{
    for (Helper const& helper : allHelpers(file_)) {
        ResponsePtr const response = helper.call(nginx().url("/missing"));
        EXPECT_FALSE(response->isOk()) << helper.name;
        EXPECT_EQ(response->text(), "no such page") << helper.name;
        EXPECT_EQ(http_test::lastStatusInHeader(*response), 404) << helper.name;
    }
}

// Without a listener on the port there is no answer at all: both buffers stay empty. That is how a
// caller can tell this case from an error status, which leaves a header block.
TEST_F(HttpRequestsTest, AnUnreachableHostGivesNoAnswer)
{
    std::string const url = "http://127.0.0.1:" + std::to_string(test_support::freeLoopbackPort()) + "/hello";
    for (Helper const& helper : allHelpers(file_)) {
        ResponsePtr const response = helper.call(url);
        EXPECT_FALSE(response->isOk()) << helper.name;
        EXPECT_TRUE(response->data().empty()) << helper.name;
        EXPECT_TRUE(response->headerData().empty()) << helper.name;
    }
}

TEST_F(HttpRequestsTest, TheAnswerKeepsBodyAndHeaderBytesAsReceived)
{
    // The 8 is needed because the text begins with a zero byte; counted out, it is two bytes,
    // "zero", and two more.
    std::string bytes("\x00\x01zero\x00\xff", 8);
    // Written into the server root, the file is served as it is, with a Content-Length that nginx
    // takes from its size.
    std::ofstream(nginx().root() / "binary.bin", std::ios::binary) << bytes;

    ResponsePtr const response = http::get(nginx().url("/binary.bin"), nullptr);
    ASSERT_TRUE(response->isOk());
    EXPECT_EQ(response->data(), std::vector<char>(bytes.begin(), bytes.end()));
    EXPECT_EQ(response->text(), bytes);
    std::string const header = response->headerText();
    EXPECT_EQ(header.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << header;
    EXPECT_NE(header.find("\r\nContent-Length: 8\r\n"), std::string::npos) << header;
    // The block is kept up to and including the blank line that ends it.
    EXPECT_EQ(header.substr(header.size() - 4), "\r\n\r\n");
    EXPECT_EQ(response->headerData(), std::vector<char>(header.begin(), header.end()));
}

} // namespace
