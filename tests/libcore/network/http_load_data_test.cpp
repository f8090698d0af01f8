/*
 * Checks how addresses are encoded and what loadDataFromUrl makes of an answer or of a failed
 * transfer. An nginx started for each test of the fixture serves the answers, and its access log
 * shows the address as it was really sent. Any HTTP status yields a body, while a transfer that
 * libcurl gives up is logged and thrown. The failure cases need no nginx, only a closed port, a
 * silent peer and an unknown scheme.
 */
#include "libcore/network/http.h"

#include "libcore/log/logger.h"
#include "libcore/misc/identity.h"
#include "tests/libcore/network/http_test_helpers.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"
#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"

#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using core::network::encodeURL;
using core::network::loadDataFromUrl;

std::string asText(std::vector<char> const& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(EncodeUrlTest, AddressesAreWrittenBackFullyEncoded)
{
    // Inputs are UTF-8 bytes. A host name becomes its xn-- form, while path, query and fragment
    // get percent escapes. One literal is split in the middle of the host because a hex escape
    // swallows all hex digits after it, and the "c" of "cher" is one.
    struct Case
    {
        char const* address;
        char const* encoded;
    } const cases[] = {
        {"http://example.com/a b/c d.png", "http://example.com/a%20b/c%20d.png"},
        {"http://example.com/caf\xc3\xa9/\xc3\xbc.jpg?q=a b&x=\xc3\xa9",
         "http://example.com/caf%C3%A9/%C3%BC.jpg?q=a%20b&x=%C3%A9"},
        {"http://example.com/\xe2\x82\xac", "http://example.com/%E2%82%AC"},
        {"http://b\xc3\xbc"
         "cher.example/x",
         "http://xn--bcher-kva.example/x"},
        // Already encoded text stays as it is; a stray "%" is taken literally.
        {"http://example.com/a%20b", "http://example.com/a%20b"},
        {"http://example.com/100%", "http://example.com/100%25"},
        {"http://example.com/a\"b<c>", "http://example.com/a%22b%3Cc%3E"},
        {"http://[::1]:8080/a b#frag ment", "http://[::1]:8080/a%20b#frag%20ment"},
        {"", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(encodeURL(QString::fromUtf8(c.address)), c.encoded) << c.address;
}

class LoadDataFromUrlTest : public ::testing::Test
{
protected:
    // A new server for each test keeps the access log free of other tests' requests, which the
    // count of entries relies on. The files bear the raw names, with a space and UTF-8 bytes, so
    // they are found only if the escapes sent decode to exactly these.
    void SetUp() override
    {
        nginx_ = std::make_unique<test_support::NginxServer>(R"(
            location = /hello { return 200 "hello"; }
            location = /missing { return 404 "no such page"; }
            location = /moved { return 302 /hello; }
        )");
        std::ofstream(nginx_->root() / "a b.txt") << "spaced";
        std::ofstream(nginx_->root() / "caf\xc3\xa9.txt") << "accented";
    }

    QString url(std::string const& path) const { return QString::fromStdString(nginx_->url(path)); }

    std::unique_ptr<test_support::NginxServer> nginx_;
};

TEST_F(LoadDataFromUrlTest, ReturnsTheBodyWhateverTheStatus)
{
    struct Case
    {
        char const* path;
        char const* sentAs;
        char const* body; // the start of it
    } const cases[] = {
        {"/hello", "/hello", "hello"},
        {"/missing", "/missing", "no such page"},
        // No redirect is followed here: the answer is nginx's own page for the 302.
        {"/moved", "/moved", "<html>"},
        {"/a b.txt", "/a%20b.txt", "spaced"},
        {"/caf\xc3\xa9.txt", "/caf%C3%A9.txt", "accented"},
    };
    for (Case const& c : cases) {
        std::string const body = asText(loadDataFromUrl(QString::fromUtf8(nginx_->url(c.path).c_str())));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. For "/moved" just the opening tag of the page is compared.
        EXPECT_EQ(body.rfind(c.body, 0), 0u) << c.path << ": " << body;
    }
    auto const log = nginx_->accessLog(std::size(cases));
    // Stops here on a wrong count, since entry i is matched with case i below. The calls run one
    // after another, so the order is the same. A followed redirect would add a request for /hello
    // and make six entries instead of five.
    ASSERT_EQ(log.size(), std::size(cases));
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].uri, cases[i].sentAs);
        EXPECT_EQ(log[i].userAgent, core::misc::commonUserAgent().toStdString());
    }
}

// Only a program run verbose writes on the standard error stream.
TEST_F(LoadDataFromUrlTest, TracesTheTransferOnTheStandardErrorWhenVerbose)
{
    EXPECT_EQ(http_test::standardErrorOf([&] { loadDataFromUrl(url("/hello")); }), "");
    P7::Logger::setVerbose(true);
    std::string const trace = http_test::standardErrorOf([&] { loadDataFromUrl(url("/hello")); });
    // The setting belongs to the logger class and outlasts this test, so it is put back before the
    // checks.
    P7::Logger::setVerbose(false);
    // In libcurl's trace, ">" marks a header line sent and "<" one received; finding both shows
    // that the two directions are traced.
    EXPECT_NE(trace.find("> GET /hello HTTP/1.1"), std::string::npos) << trace;
    EXPECT_NE(trace.find("< HTTP/1.1 200 OK"), std::string::npos) << trace;
}

// A failed transfer is logged with libcurl's code under "network", then reported as a connection error.
TEST(LoadDataFromUrlFailureTest, FailuresAreLoggedAndThrown)
{
    test_support::SilentServer silent;
    http_test::ShortTimeouts shortTimeouts(std::chrono::milliseconds(1000), std::chrono::milliseconds(1000));
    // One case for each stage at which a transfer can fail: 7 is a connection that could not be
    // made, here to a port nobody listens on, 28 a time-out, and 1 a scheme libcurl does not
    // support, given up before any connection.
    struct Case
    {
        std::string url;
        char const* logged;
    } const cases[] = {
        {"http://127.0.0.1:" + std::to_string(test_support::freeLoopbackPort()) + "/", "Curl error: 7"},
        {"http://127.0.0.1:" + std::to_string(silent.port()) + "/", "Curl error: 28"},
        {"unknown://127.0.0.1/", "Curl error: 1"},
    };

    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        for (auto const& c : cases) {
            auto const start = std::chrono::steady_clock::now();
            try {
                loadDataFromUrl(QString::fromStdString(c.url));
                // Without this, a call that returned normally would slip through, as the check of
                // the message runs only in the handler.
                ADD_FAILURE() << c.url << " did not throw";
            } catch (std::runtime_error const& e) {
                EXPECT_STREQ(e.what(), "Connection error") << c.url;
            }
            // Only the silent peer has to wait for a time-out, set to one second above; the bound
            // leaves room for a loaded machine.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << c.url;
        }
    });

    for (auto const& c : cases) {
        EXPECT_EQ(test_support::countText(records, c.logged), 1u) << c.logged;
        for (auto const& record : records) {
            if (record.text == c.logged) {
                EXPECT_EQ(record.module, "network");
                EXPECT_NE(record.level.find("ERROR"), std::string::npos) << record.level;
            }
        }
    }
}

} // namespace
