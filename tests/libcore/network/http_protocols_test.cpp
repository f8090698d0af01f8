#include "libcore/network/http.h"

#include "tests/libcore/network/http_test_helpers.h"
#include "tests/support/http_servers.h"
#include "tests/support/temp_folder.h"

#include <QString>

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace http = core::network::http;
using http::Headers;

// What a helper made of one address: whether it failed, and any body it handed back.
struct Outcome
{
    bool failed = false;
    std::string body;
};

struct AddressTaker
{
    char const* name;
    std::function<Outcome(std::string const& url)> call;
};

Outcome outcomeOf(http::ResponsePtr const& response)
{
    return {!response->isOk(), response->text()};
}

// Every libcurl helper of the HTTP layer that takes an address. `upload` is a local file the form sends.
std::vector<AddressTaker> addressTakers(std::string const& upload)
{
    return {
        {"get with progress", [](std::string const& url) { return outcomeOf(http::get(url, nullptr)); }},
        {"get with headers",
         [](std::string const& url) {
             return outcomeOf(http::get(url, Headers{{"X-A", "1"}}));
         }},
        {"post", [](std::string const& url) { return outcomeOf(http::post(url, "a=1")); }},
        {"post with headers",
         [](std::string const& url) { return outcomeOf(http::post(url, "a=1", Headers{}, nullptr)); }},
        {"postForm",
         [upload](std::string const& url) {
             return outcomeOf(http::postForm(url, Headers{{"a", "1"}}, Headers{{"f", upload}}, Headers{}, nullptr));
         }},
        {"put",
         [](std::string const& url) {
             return outcomeOf(http::put(url, {'x', 'y'}, Headers{}, nullptr));
         }},
        {"loadDataFromUrl",
         [](std::string const& url) {
             try {
                 std::vector<char> const data = core::network::loadDataFromUrl(QString::fromStdString(url));
                 return Outcome{false, std::string(data.begin(), data.end())};
             } catch (std::runtime_error const& e) {
                 EXPECT_STREQ(e.what(), "Connection error");
                 return Outcome{true, {}};
             }
         }},
    };
}

std::string contentsOf(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t appendToString(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

class HttpProtocolLimit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ofstream(folder_.path() / "secret.txt") << kSecret;
        std::ofstream(folder_.path() / "upload.txt") << "upload";
    }

    std::filesystem::path secretPath() const { return folder_.path() / "secret.txt"; }
    std::string uploadPath() const { return (folder_.path() / "upload.txt").string(); }

    static constexpr char const* kSecret = "secret contents of a local file";
    test_support::TempFolder folder_;
    http_test::ShortTimeouts timeouts_;
};

TEST_F(HttpProtocolLimit, ALocalFileIsNeitherReadNorWritten)
{
    std::string const path = secretPath().string();
    // libcurl takes the scheme in any case, and "localhost" as the host of a file address.
    for (std::string const& url : {"file://" + path, "FILE://" + path, "file://localhost" + path}) {
        for (AddressTaker const& taker : addressTakers(uploadPath())) {
            Outcome const outcome = taker.call(url);
            EXPECT_TRUE(outcome.failed) << taker.name << " " << url;
            EXPECT_EQ(outcome.body, "") << taker.name << " " << url;
            // An upload to a file address would have replaced the file.
            EXPECT_EQ(contentsOf(secretPath()), kSecret) << taker.name << " " << url;
        }
    }
}

// Schemes that reach a server over a socket: none of them may even connect, or an address could make the program
// speak to a local service it was never meant to (gopher can send an HTTP request of the address's choosing).
TEST_F(HttpProtocolLimit, OtherSchemesNeverConnect)
{
    test_support::NginxServer nginx("location = /hello { return 200 \"hello\"; }");
    std::string const hostPort = "127.0.0.1:" + std::to_string(nginx.port());
    std::vector<std::string> const urls = {
        "ftp://" + hostPort + "/hello",     "gopher://" + hostPort + "/_GET%20/hello%20HTTP/1.0%0D%0A%0D%0A",
        "dict://" + hostPort + "/d:hello",  "telnet://" + hostPort + "/",
        "ldap://" + hostPort + "/dc=hello", "tftp://" + hostPort + "/hello",
        "smtp://" + hostPort + "/",         "imap://" + hostPort + "/",
        "mqtt://" + hostPort + "/hello",
    };
    for (std::string const& url : urls) {
        for (AddressTaker const& taker : addressTakers(uploadPath())) {
            Outcome const outcome = taker.call(url);
            EXPECT_TRUE(outcome.failed) << taker.name << " " << url;
            EXPECT_EQ(outcome.body, "") << taker.name << " " << url;
        }
    }

    // http itself still goes through; its line in the log comes after any line of the requests above.
    for (AddressTaker const& taker : addressTakers(uploadPath())) {
        if (std::string(taker.name).rfind("get", 0) == 0 || std::string(taker.name) == "loadDataFromUrl") {
            Outcome const outcome = taker.call(nginx.url("/hello"));
            EXPECT_FALSE(outcome.failed) << taker.name;
            EXPECT_EQ(outcome.body, "hello") << taker.name;
        }
    }
    std::vector<test_support::AccessLogEntry> const log = nginx.accessLog(3);
    ASSERT_EQ(log.size(), 3u);
    for (auto const& entry : log) {
        EXPECT_EQ(entry.method, "GET");
        EXPECT_EQ(entry.uri, "/hello");
        EXPECT_EQ(entry.status, 200);
    }
}

// The two handle makers every libcurl request of the program starts from.
TEST_F(HttpProtocolLimit, SharedHandlesSpeakHttpOnly)
{
    test_support::NginxServer nginx("location = /hello { return 200 \"hello\"; }");
    struct Maker
    {
        char const* name;
        void* (*make)();
    } const makers[] = {
        {"curl_easy_init_http_only", &core::network::curl_easy_init_http_only},
        {"curl_easy_init_ex", &core::network::curl_easy_init_ex},
    };
    for (Maker const& maker : makers) {
        for (std::string const& url : {"file://" + secretPath().string(), nginx.url("/hello")}) {
            CURL* curl = static_cast<CURL*>(maker.make());
            ASSERT_NE(curl, nullptr) << maker.name;
            std::string body;
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendToString);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
            CURLcode const result = curl_easy_perform(curl);
            curl_easy_cleanup(curl);
            bool const isFile = url.rfind("file:", 0) == 0;
            EXPECT_EQ(result, isFile ? CURLE_UNSUPPORTED_PROTOCOL : CURLE_OK) << maker.name << " " << url;
            EXPECT_EQ(body, isFile ? "" : "hello") << maker.name << " " << url;
        }
    }
}

} // namespace
