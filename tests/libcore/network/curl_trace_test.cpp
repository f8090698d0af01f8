/*
 * Tests how credentials are kept out of libcurl's trace, first on single lines given straight to
 * the redacting function, then on the trace of a real transfer. For the second part, traceOf
 * switches the program's verbose setting, runs one GET with its standard error captured, and
 * switches the setting off again. The proxy settings must be in place before that, since traceOf
 * sets no proxy itself.
 */
#include "libcore/network/curl_trace.h"

#include "libcore/log/logger.h"
#include "libcore/network/http.h"
#include "tests/libcore/network/http_test_helpers.h"
#include "tests/support/http_servers.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using core::network::redactTraceLine;

TEST(CurlTraceTest, CredentialsAreBlankedLineByLine)
{
    struct Case
    {
        // A curl_infotype value, which counts as much as the text: the same "Authorization:" is
        // blanked in an outgoing header but kept in body data.
        int kind;
        char const* line;
        char const* written;
    } const cases[] = {
        {CURLINFO_HEADER_OUT, "Authorization: Basic YWpsD1J7wwRnmtZ1\r\n", "Authorization: <redacted>\r\n"},
        {CURLINFO_HEADER_OUT, "proxy-authorization: Basic abc\r\n", "proxy-authorization: <redacted>\r\n"},
        {CURLINFO_HEADER_OUT, "Cookie: session=1\n", "Cookie: <redacted>\n"},
        {CURLINFO_HEADER_IN, "Set-Cookie: session=2; Path=/\r\n", "Set-Cookie: <redacted>\r\n"},
        {CURLINFO_HEADER_OUT, "Authorization:Bearer x", "Authorization: <redacted>"},
        {CURLINFO_HEADER_OUT, "X-Authorization: kept\r\n", "X-Authorization: kept\r\n"},
        {CURLINFO_HEADER_OUT, "User-Agent: agent\r\n", "User-Agent: agent\r\n"},
        {CURLINFO_HEADER_IN, "HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK\r\n"},
        {CURLINFO_TEXT, "Proxy auth using Basic with user 'alice'\n",
         "Proxy auth using Basic with user '<redacted>'\n"},
        {CURLINFO_TEXT, "Server auth using Basic with user 'bob'\n",
         "Server auth using Basic with user '<redacted>'\n"},
        {CURLINFO_TEXT, "Connected to 127.0.0.1 port 80\n", "Connected to 127.0.0.1 port 80\n"},
        {CURLINFO_DATA_OUT, "Authorization: in a body", "Authorization: in a body"},
        {CURLINFO_HEADER_OUT, "", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(redactTraceLine(c.kind, c.line), c.written) << c.line;
}

// The trace of a transfer on the standard error stream, with the program verbose or not.
std::string traceOf(test_support::NginxServer& nginx, bool verbose, long* status)
{
    // Set before the handle is made, so that every set-up call below sees it.
    P7::Logger::setVerbose(verbose);
    std::string const trace = http_test::standardErrorOf([&] {
        CURL* curl = static_cast<CURL*>(core::network::curl_easy_init_ex());
        // A failure leaves only the lambda, so the verbose setting is still reset below.
        ASSERT_NE(curl, nullptr);
        std::string const url = nginx.url("/hello");
        curl_slist* headers = curl_slist_append(nullptr, "Authorization: Bearer token-9");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // The plus sign makes the lambda a plain function pointer, which the variadic
        // curl_easy_setopt needs. Returning the full size tells libcurl that the body was taken;
        // any other count would end the transfer with a write error.
        curl_easy_setopt(
            curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
        core::network::setRedactedVerboseTrace(curl);
        curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, status);
        curl_easy_cleanup(curl);
        // libcurl does not copy the list, so it must outlive the transfer.
        curl_slist_free_all(headers);
    });
    P7::Logger::setVerbose(false);
    return trace;
}

// A transfer through an authenticating proxy with an Authorization header: run verbose, the trace shows the exchange
// and none of its secrets; otherwise nothing is written, the standard error stream being the user's.
TEST(CurlTraceTest, ARealTraceHoldsNoSecretAndIsWrittenOnlyWhenVerbose)
{
    test_support::NginxServer nginx(R"(location = /hello { return 200 "hello"; })");
    test_support::TinyProxy proxy("alice", "s3cret");
    http_test::ProxySettings settings(true, "127.0.0.1", proxy.port(), "alice", "s3cret");
    long status = 0;
    // The status of 200 shows that the transfer took place, so the empty trace is not that of a
    // request never made.
    std::string const quiet = traceOf(nginx, false, &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(quiet, "");

    std::string const trace = traceOf(nginx, true, &status);
    EXPECT_EQ(status, 200) << trace;
    // A whole URL in the request line is the form sent to a proxy; a direct request would show
    // "GET /hello".
    EXPECT_NE(trace.find("> GET http://127.0.0.1:"), std::string::npos) << trace;
    EXPECT_NE(trace.find("< HTTP/1.1 200 OK"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Proxy-Authorization: <redacted>"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Authorization: <redacted>"), std::string::npos) << trace;
    for (char const* secret : {"s3cret", "YWpsD1J7wwRnmtZ1", "token-9"})
        EXPECT_EQ(trace.find(secret), std::string::npos) << secret << " in\n" << trace;
    // Nothing is compared here: the call with a null handle has only to return.
    core::network::setRedactedVerboseTrace(nullptr);
}

} // namespace
