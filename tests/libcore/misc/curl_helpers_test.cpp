/*
 * Checks the GET, POST, escape and proxy functions of curl against servers on the loopback
 * address, looking both at what the caller gets and at what nginx logged. Failed transfers are
 * compared through failureOf, which turns a std::runtime_error into its message, and the transfer
 * trace is read by standardErrorOf, which redirects file descriptor 2. libcurl is set up once for
 * the whole run by a global environment. Proxy, timeouts, verbosity and the body hook are shared
 * by the process, so whatever a test changes has to be put back before the next one.
 */
#include "libcore/misc/curl_helpers.h"

#include "libcore/log/logger.h"
#include "libcore/misc/identity.h"
#include "libcore/network/timeouts.h"
#include "tests/support/http_servers.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using test_support::NginxServer;

// googletest runs SetUp before the first test and TearDown after the last, and it owns the
// registered object, which is why nothing here deletes it.
class CurlEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(curl::globalInit(), 0); }
    void TearDown() override { curl::globalDeinit(); }
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new CurlEnvironment);

std::string text(std::vector<char> const& bytes)
{
    // Built from the iterator range, so zero bytes in a body are kept and compared too.
    return std::string(bytes.begin(), bytes.end());
}

// nginx logs an absent header as empty or as "-", depending on the log format.
bool passedAProxy(test_support::AccessLogEntry const& entry)
{
    return !entry.via.empty() && entry.via != "-";
}

std::string url(int port, std::string const& path)
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

// The message of the std::runtime_error the call throws; empty when it returns.
std::string failureOf(std::function<void()> const& call)
{
    // Other exception types pass through and fail the test, so an unexpected kind of error is not
    // mistaken for a connection error.
    try {
        call();
    } catch (std::runtime_error const& e) {
        return e.what();
    }
    return {};
}

// Everything the call writes to file descriptor 2, run as the program runs with "--verbose" (the only run in which
// the transfer trace is written).
std::string standardErrorOf(std::function<void()> const& call)
{
    struct Verbose
    {
        // Lives until the function is left, by return or by exception, and then sets verbosity to
        // false whatever it was before.
        Verbose() { P7::Logger::setVerbose(true); }
        ~Verbose() { P7::Logger::setVerbose(false); }
    } const verbose;
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/vz-curl-stderr.XXXXXX";
    int const file = mkstemp(path);
    if (file < 0)
        return "<no capture file>";
    // Text still buffered from before the call goes to the old target; without the flush it would
    // land in the capture.
    std::fflush(stderr);
    int const saved = dup(2);
    // Redirecting the descriptor, and not just a C++ stream, also catches what C code writes to
    // stderr. The duplicate in saved is the way back.
    dup2(file, 2);
    try {
        call();
    } catch (...) {
        // Same restoration as on the normal path, then the exception goes on to the caller.
        // Without it the rest of the run would keep writing into the capture file.
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        close(file);
        unlink(path);
        throw;
    }
    // Must come before the descriptor is switched back, or the buffered end of the trace would go
    // to the real standard error and be missing from the result.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    // The file is opened again by its name, so it can be unlinked only after it has been read.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    unlink(path);
    return s.str();
}

// The proxy text is process-wide: every test leaves it empty.
class CurlHelpers : public ::testing::Test
{
protected:
    void SetUp() override { curl::setProxy(nullptr, nullptr, nullptr, nullptr); }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT ended the test early, so shortened timeouts and a
        // proxy do not leak into the next test.
        curl::setProxy(nullptr, nullptr, nullptr, nullptr);
        core::network::setRequestTimeouts({});
    }
};

// --- the proxy text ----------------------------------------------------------------------------------------------

struct ProxyCase
{
    char const* host;
    char const* port;
    char const* user;
    char const* password;
    char const* expected;
};

TEST_F(CurlHelpers, ProxyTextIsBuiltFromItsPartsOrCleared)
{
    // Credentials enter the text only when user and password are both non-empty, and null counts
    // as empty: user "u" with password "" gives "h:8080". Host and port are both required; with
    // either one absent the text is empty even if credentials were given.
    ProxyCase const cases[] = {
        {"h", "8080", "", "", "h:8080"},
        {"h", "8080", nullptr, nullptr, "h:8080"},
        {"h", "8080", "u", "p", "u:p@h:8080"},
        {"h", "8080", "u", "", "h:8080"},
        {"h", "8080", "u", nullptr, "h:8080"},
        {"h", "8080", "", "p", "h:8080"},
        // A missing host or port clears a proxy set before.
        {"h", "", "u", "p", ""},
        {"h", nullptr, "u", "p", ""},
        {"", "8080", "u", "p", ""},
        {nullptr, "8080", nullptr, nullptr, ""},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (auto const& c : cases) {
        // Every case starts from a known proxy, so an empty result proves that the call cleared it
        // and not that nothing was ever set.
        curl::setProxy("old", "1", nullptr, nullptr);
        ASSERT_EQ(curl::proxyText(), "old:1");
        curl::setProxy(c.host, c.port, c.user, c.password);
        EXPECT_EQ(curl::proxyText(), c.expected)
            << "host " << (c.host ? c.host : "null") << ", port " << (c.port ? c.port : "null") << ", user "
            << (c.user ? c.user : "null") << ", password " << (c.password ? c.password : "null");
    }
}

// --- GET ---------------------------------------------------------------------------------------------------------

TEST_F(CurlHelpers, LoadReturnsTheWholeBodyWhateverTheStatus)
{
    NginxServer nginx("location = /gone { return 404 \"not here\"; }\n"
                      "location = /broken { return 500 \"broken page\"; }");
    // The explicit length of 12 (4 + 3 + 5 bytes) keeps the zero byte and what follows; built from
    // the bare literal, the string would end after "head".
    std::string const binary("head\0\x01\xff tail", 12);
    std::ofstream(nginx.root() / "binary.bin", std::ios::binary) << binary;

    EXPECT_EQ(text(curl::loadDataFromUrl(nginx.url("/binary.bin"))), binary);
    EXPECT_EQ(text(curl::loadDataFromUrl(nginx.url("/gone"))), "not here");
    EXPECT_EQ(text(curl::loadDataFromUrl(nginx.url("/broken"))), "broken page");

    auto const log = nginx.accessLog(3);
    ASSERT_EQ(log.size(), 3u) << nginx.errorLog();
    // Entries are in the order of the requests, so the first one is the fetch of binary.bin.
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].userAgent, core::misc::commonUserAgent().toStdString());
}

TEST_F(CurlHelpers, LoadFollowsUpToTenRedirectsOverHttpOnly)
{
    // A port with no listener: a connection attempt there would fail, but would still leave its
    // line in the trace.
    int const ftpPort = test_support::freeLoopbackPort();
    // /hop1 -> /hop2 -> ... -> /hop11 -> /final: from /hop2 it takes ten redirects, from /hop1 eleven.
    std::string locations = "location = /final { return 200 \"arrived\"; }\n"
                            "location = /to-file { return 302 \"file:///etc/hostname\"; }\n"
                            "location = /to-ftp { return 302 \"ftp://127.0.0.1:" +
                            std::to_string(ftpPort) + "/x\"; }\n";
    for (int i = 1; i <= 11; ++i) {
        // The last hop leaves the chain: i = 1 redirects to /hop2, i = 11 to /final.
        std::string const next = i == 11 ? "/final" : "/hop" + std::to_string(i + 1);
        locations += "location = /hop" + std::to_string(i) + " { return 302 " + next + "; }\n";
    }
    NginxServer nginx(locations);

    EXPECT_EQ(text(curl::loadDataFromUrl(nginx.url("/hop2"))), "arrived");
    EXPECT_EQ(failureOf([&] { curl::loadDataFromUrl(nginx.url("/hop1")); }), "Connection error");
    EXPECT_EQ(failureOf([&] { curl::loadDataFromUrl(nginx.url("/to-file")); }), "Connection error");

    // An ftp target would be tried and refused, which looks the same from outside; the trace tells whether
    // libcurl went there at all.
    std::string const trace = standardErrorOf(
        [&] { EXPECT_EQ(failureOf([&] { curl::loadDataFromUrl(nginx.url("/to-ftp")); }), "Connection error"); });
    // The port matters in the search text, since the connection to nginx is traced with the same
    // 127.0.0.1.
    EXPECT_EQ(trace.find("Trying 127.0.0.1:" + std::to_string(ftpPort)), std::string::npos) << trace;
}

TEST_F(CurlHelpers, LoadVerifiesTheServersCertificate)
{
    // The test authority is in no trust store of the machine.
    NginxServer nginx("location = /x { return 200 \"secret\"; }", true);
    // failureOf gives an empty string when the call returns, so an accepted certificate would show
    // up here as a mismatch.
    EXPECT_EQ(failureOf([&] { curl::loadDataFromUrl(nginx.tlsUrl("/x")); }), "Connection error");
}

// --- failures shared by both requests ----------------------------------------------------------------------------

struct Request
{
    // Labels the expectation messages, since the loops below run the same checks for both
    // requests.
    char const* name;
    std::function<std::vector<char>(std::string const&)> run;
};

// Both entries take just an address, so one loop can drive GET and POST alike; post gets a fixed
// small form.
std::vector<Request> const kRequests = {
    {"loadDataFromUrl", [](std::string const& address) { return curl::loadDataFromUrl(address); }},
    {"post", [](std::string const& address) { return curl::post(address, "a=1"); }},
};

TEST_F(CurlHelpers, UnreachableHostIsAConnectionError)
{
    int const port = test_support::freeLoopbackPort();
    for (auto const& request : kRequests)
        EXPECT_EQ(failureOf([&] { request.run(url(port, "/")); }), "Connection error") << request.name;
}

// Neither request reads or writes a local file, nor speaks another protocol to a server: a gopher address, say,
// could send any request it likes to a local service.
TEST_F(CurlHelpers, OnlyHttpAddressesAreRequested)
{
    test_support::TempFolder folder;
    std::string const secret = (folder.path() / "secret.txt").string();
    std::ofstream(secret) << "local secret";
    NginxServer nginx("location = /hello { return 200 \"hello\"; }");
    // The non-file addresses point at the running nginx, so a request that did go out would meet a
    // live server and could leave a line in its log.
    std::string const hostPort = "127.0.0.1:" + std::to_string(nginx.port());
    // Schemes are case-insensitive, hence the upper-case FILE. The gopher path decodes to a
    // complete "GET /hello HTTP/1.0" request with its closing blank line, which nginx could answer
    // like any other.
    std::string const urls[] = {
        "file://" + secret,
        "FILE://" + secret,
        "file://localhost" + secret,
        "ftp://" + hostPort + "/hello",
        "gopher://" + hostPort + "/_GET%20/hello%20HTTP/1.0%0D%0A%0D%0A",
        "dict://" + hostPort + "/d:hello",
        "telnet://" + hostPort + "/",
    };
    // Seven addresses times two requests run one after another; the short limits bound the wait
    // should one of them connect and then hear nothing.
    core::network::setRequestTimeouts({std::chrono::milliseconds(1000), std::chrono::milliseconds(1000)});
    for (std::string const& address : urls) {
        for (auto const& request : kRequests) {
            std::vector<char> got;
            EXPECT_EQ(failureOf([&] { got = request.run(address); }), "Connection error") << request.name << address;
            EXPECT_TRUE(got.empty()) << request.name << address;
        }
    }
    // Reads the file back to show that post did not overwrite it through a file address.
    std::ifstream in(secret);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "local secret");

    // http goes through, and its line is the only one the server logged.
    EXPECT_EQ(text(curl::loadDataFromUrl(nginx.url("/hello"))), "hello");
    auto const log = nginx.accessLog(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].uri, "/hello");
}

// An exception thrown while a body arrives must not unwind through libcurl's C code: the transfer is aborted,
// the caller gets the connection error, and the next request works.
TEST_F(CurlHelpers, AnExceptionWhileTheBodyArrivesEndsTheTransferAsAFailure)
{
    NginxServer nginx("location = /sink { proxy_pass http://127.0.0.1:@PORT@/__sink; }");
    // A body of 1048576 bytes, large enough to arrive in many chunks, which the late thrower below
    // depends on.
    std::ofstream(nginx.root() / "big.bin") << std::string(1 << 20, 'b');
    struct HookReset
    {
        // The hook outlives the test unless removed. The destructor does that even when an
        // exception that failureOf lets pass ends the test early.
        ~HookReset() { curl::test_seam::setBodyChunkHookForTesting(nullptr); }
    } const reset;
    struct Thrower
    {
        char const* name;
        // True when the hook throws at whatever chunk comes first, so that the four bytes of
        // "sunk" are enough to trigger it. The late hook needs more than 200000 bytes and is
        // therefore not tried with post.
        bool onFirstChunk;
        // A plain function pointer takes only lambdas without captures, which is why the late hook
        // keeps its count in a static variable.
        void (*hook)(std::size_t);
    } const throwers[] = {
        {"bad_alloc", true, [](std::size_t) { throw std::bad_alloc(); }},
        {"runtime_error", true, [](std::size_t) { throw std::runtime_error("sink failed"); }},
        {"not an exception class", true, [](std::size_t) { throw 7; }},
        // Fails on a later chunk of the large body, when part of it is kept already.
        {"bad_alloc late", false,
         [](std::size_t bytes) {
             // The count survives from call to call and is set back to zero before the throw, so
             // another transfer on this thread would start afresh. With chunks of 16384 bytes, for
             // example, the twelfth brings it to 196608 and the thirteenth to 212992, which
             // throws.
             static thread_local std::size_t seen = 0;
             seen += bytes;
             if (seen > 200000) {
                 seen = 0;
                 throw std::bad_alloc();
             }
         }},
    };
    for (Thrower const& thrower : throwers) {
        curl::test_seam::setBodyChunkHookForTesting(thrower.hook);
        EXPECT_EQ(failureOf([&] { curl::loadDataFromUrl(nginx.url("/big.bin")); }), "Connection error") << thrower.name;
        if (thrower.onFirstChunk) {
            EXPECT_EQ(failureOf([&] { curl::post(nginx.url("/sink"), "a=1"); }), "Connection error") << thrower.name;
        }
    }
    // The two requests below must run without the hook, so it is removed here already and not left
    // to the guard.
    curl::test_seam::setBodyChunkHookForTesting(nullptr);
    // The exact size shows that no bytes kept by the aborted transfers spill into a later body.
    EXPECT_EQ(curl::loadDataFromUrl(nginx.url("/big.bin")).size(), size_t(1 << 20));
    EXPECT_EQ(text(curl::post(nginx.url("/sink"), "a=1")), "sunk");
}

TEST_F(CurlHelpers, ServerThatNeverAnswersTimesOut)
{
    test_support::SilentServer silent;
    // The second value is the stall limit, which is the one that ends these requests: the server
    // takes the connection and then stays silent.
    core::network::setRequestTimeouts({std::chrono::milliseconds(500), std::chrono::milliseconds(1000)});
    // Side by side: each waits out the whole stall limit.
    std::vector<std::future<std::pair<std::string, std::chrono::steady_clock::duration>>> results;
    for (auto const& request : kRequests) {
        // Capturing by reference holds because request refers to an element of the namespace-level
        // kRequests, not to a loop copy. The futures are declared after the server, so they are
        // destroyed first, and their destructors wait for the tasks.
        results.push_back(std::async(std::launch::async, [&] {
            auto const start = std::chrono::steady_clock::now();
            std::string const error = failureOf([&] { request.run(url(silent.port(), "/")); });
            // Measured inside the task, so the time spent waiting for the other future does not
            // count.
            return std::make_pair(error, std::chrono::steady_clock::now() - start);
        }));
    }
    for (size_t i = 0; i < results.size(); ++i) {
        auto const [error, took] = results[i].get();
        EXPECT_EQ(error, "Connection error") << kRequests[i].name;
        // Five seconds leaves a loaded machine ample room above the stall limit of one second.
        EXPECT_LT(took, std::chrono::seconds(5)) << kRequests[i].name;
    }
}

// --- POST --------------------------------------------------------------------------------------------------------

TEST_F(CurlHelpers, PostSendsAFormAndReturnsTheAnswerWhateverTheStatus)
{
    NginxServer nginx("location = /form { proxy_pass http://127.0.0.1:@PORT@/__sink; }\n"
                      "location = /broken { return 500 \"error page\"; }");

    EXPECT_EQ(text(curl::post(nginx.url("/form"), "a=1&b=two")), "sunk");
    EXPECT_EQ(text(curl::post(nginx.url("/broken"), "a=1")), "error page");

    auto const log = nginx.accessLog(2);
    ASSERT_EQ(log.size(), 2u) << nginx.errorLog();
    EXPECT_EQ(log[0].method, "POST");
    // The form text goes out exactly as given; escaping names and values is up to the caller.
    EXPECT_EQ(log[0].body, "a=1&b=two");
    EXPECT_EQ(log[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(log[0].userAgent, core::misc::commonUserAgent().toStdString());
    EXPECT_EQ(log[1].status, 500);
}

TEST_F(CurlHelpers, PostBodyEndsAtItsFirstZeroByte)
{
    NginxServer nginx("location = /form { proxy_pass http://127.0.0.1:@PORT@/__sink; }");
    // Seven bytes are passed, three on each side of the zero byte. Only the first three are sent,
    // so a value that may hold a zero byte has to go through curl::escape first, which turns it
    // into %00.
    curl::post(nginx.url("/form"), std::string("a=1\0b=2", 7));
    auto const log = nginx.accessLog(1);
    ASSERT_EQ(log.size(), 1u) << nginx.errorLog();
    EXPECT_EQ(log[0].body, "a=1");
    // The announced length matches the shortened body, so the server does not wait for the
    // remaining four bytes.
    EXPECT_EQ(log[0].contentLength, "3");
}

TEST_F(CurlHelpers, PostDoesNotFollowRedirects)
{
    NginxServer nginx("location = /moved { return 302 /target; }\n"
                      "location = /target { return 200 \"followed\"; }");
    std::string const answer = text(curl::post(nginx.url("/moved"), "a=1"));
    // The body of nginx's own redirect page names the status, so finding 302 shows that the caller
    // got that page and not "followed".
    EXPECT_NE(answer.find("302"), std::string::npos) << answer;

    auto const log = nginx.accessLog(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].uri, "/moved");
    // Two entries are asked for and one comes back; a followed redirect would have added a line
    // for /target.
    EXPECT_EQ(nginx.accessLog(2, 300).size(), 1u) << "the redirect was followed";
}

// --- escape ------------------------------------------------------------------------------------------------------

TEST(CurlEscape, PercentEncodesAllButUnreservedCharacters)
{
    // Encoding works byte by byte: the two UTF-8 bytes of one accented letter become two escapes.
    // A space becomes %20 and not a plus sign, while a real plus becomes %2B. Unlike the post
    // body, the input is taken at its full length, so a zero byte inside it is encoded and the
    // rest follows.
    struct
    {
        std::string in;
        std::string out;
    } const cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d/e?f#g+h%", "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh%25"},
        {"\xc3\xa9", "%C3%A9"},
        {std::string("a\0b", 3), "a%00b"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(curl::escape(c.in), c.out) << c.in;
}

// --- the proxy on the wire ---------------------------------------------------------------------------------------

TEST_F(CurlHelpers, LoadGoesThroughTheProxyAndKeepsItsCredentialsOutOfTheTrace)
{
    NginxServer nginx("");
    std::ofstream(nginx.root() / "x.txt") << "through";
    test_support::TinyProxy proxy("alice", "s3cret");
    std::string const proxyPort = std::to_string(proxy.port());
    curl::setProxy("127.0.0.1", proxyPort.c_str(), "alice", "s3cret");

    std::vector<char> body;
    // standardErrorOf returns the trace alone, so the body leaves the lambda through the captured
    // variable.
    std::string const trace = standardErrorOf([&] { body = curl::loadDataFromUrl(nginx.url("/x.txt")); });

    EXPECT_EQ(text(body), "through");
    auto const log = nginx.accessLog(1);
    ASSERT_EQ(log.size(), 1u) << nginx.errorLog();
    // A body of "through" would also arrive over a direct connection; the Via header in nginx's
    // log is what proves the detour.
    EXPECT_TRUE(passedAProxy(log[0])) << "the request did not pass the proxy";

    // The trace ran, and says nothing of the credentials in any form.
    EXPECT_NE(trace.find("Proxy-Authorization"), std::string::npos) << trace;
    for (char const* secret : {"alice", "s3cret", "YWpsD1J7wwRnmtZ1" /* base64 of alice:s3cret */})
        EXPECT_EQ(trace.find(secret), std::string::npos) << secret << " in\n" << trace;
}

TEST_F(CurlHelpers, ProxyWithoutAPasswordSendsNoCredentials)
{
    NginxServer nginx("");
    std::ofstream(nginx.root() / "x.txt") << "through";
    test_support::TinyProxy proxy("alice", "s3cret");
    std::string const proxyPort = std::to_string(proxy.port());

    // The user alone is left out of the text, so the proxy refuses; the refusal is an answer, not a failure.
    curl::setProxy("127.0.0.1", proxyPort.c_str(), "alice", "");
    std::vector<char> refused;
    standardErrorOf([&] { refused = curl::loadDataFromUrl(nginx.url("/x.txt")); });
    // What arrives instead is the proxy's own refusal page, returned as a body like any other
    // error status.
    EXPECT_NE(text(refused), "through");
    // The proxy turned the request away itself, so nothing reached nginx.
    EXPECT_TRUE(nginx.accessLog(1, 300).empty());

    // Clearing the proxy sends the next request straight to the server.
    curl::setProxy("127.0.0.1", "", "alice", "s3cret");
    std::vector<char> direct;
    standardErrorOf([&] { direct = curl::loadDataFromUrl(nginx.url("/x.txt")); });
    EXPECT_EQ(text(direct), "through");
    auto const log = nginx.accessLog(1);
    // A single entry in total: the refused request left none, so this one belongs to the direct
    // request.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(passedAProxy(log[0])) << log[0].via;
}

} // namespace
