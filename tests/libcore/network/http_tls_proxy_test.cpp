/*
 * Checks how requests are routed through the configured proxy, and which certificate authorities a
 * TLS connection accepts. The proxy tests change the global network settings through a scoped
 * object and then look for a Via header in the nginx log, which tells a proxied request from a
 * direct one. The TLS tests use a server whose authority is unknown to the program, first to see
 * it refused and then to see it accepted once it is named. The last group works on the built-in
 * root certificates directly, without a server.
 */
#include "libcore/network/http.h"

#include "libcore/network/root_certificates.h"
#include "tests/libcore/network/http_test_helpers.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_reader.h"

#include <QNetworkProxy>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace http = core::network::http;
namespace roots = core::network::root_certificates;
using http::Headers;
using http::ResponsePtr;

char const kTlsLocations[] = R"(
    location = /hello { return 200 "hello"; }
    location = /sink { proxy_pass http://127.0.0.1:@PORT@/__sink; }
)";

// The stack still belongs to the store and must not be freed here. Callers compare the count
// before and after a change, since a store may hold objects already.
size_t storeSize(X509_STORE* store)
{
    return static_cast<size_t>(sk_X509_OBJECT_num(X509_STORE_get0_objects(store)));
}

// Builds the proxy text libcurl is given from each set of settings. An empty text means no proxy;
// a user name or a password alone is enough to bring in the "name:password@" part, so "alice"
// without a password gives "alice:@" in front of the host.
TEST(CurlProxyTextTest, TheProxyOfTheNetworkSettings)
{
    struct Case
    {
        bool enabled;
        char const* address;
        unsigned int port;
        char const* username;
        char const* password;
        char const* text;
    } const cases[] = {
        {false, "proxy.example", 3128, "alice", "secret", ""},
        {true, "proxy.example", 3128, "", "", "proxy.example:3128"},
        {true, "proxy.example", 3128, "alice", "", "alice:@proxy.example:3128"},
        {true, "proxy.example", 3128, "", "secret", ":secret@proxy.example:3128"},
        {true, "proxy.example", 3128, "alice", "secret", "alice:secret@proxy.example:3128"},
        {true, "10.0.0.1", 0, "", "", "10.0.0.1:0"},
        {true, "proxy.example", 8080, "j\xc3\xbcrgen", "p\xc3\xa4ss", "j\xc3\xbcrgen:p\xc3\xa4ss@proxy.example:8080"},
        // An enabled proxy without an address is no proxy, as for the request manager.
        {true, "", 3128, "alice", "secret", ""},
    };
    for (Case const& c : cases) {
        // Lives for one round of the loop: its destructor switches the proxy off and empties the
        // values before the next case sets its own.
        http_test::ProxySettings settings(c.enabled, QString::fromUtf8(c.address), c.port,
                                          QString::fromUtf8(c.username), QString::fromUtf8(c.password));
        EXPECT_EQ(core::network::curlProxyText(), c.text) << c.address << " " << c.username << " " << c.password;
        // Qt's own requests read the same settings by another route, so both must agree on whether
        // there is a proxy: the host name may be empty exactly when the text is.
        EXPECT_EQ(core::settings::globalSettings()->network()->qtProxy().hostName().isEmpty(), *c.text == 0)
            << "the Qt path and the libcurl path disagree for " << c.text;
    }
}

class HttpProxyTest : public ::testing::Test
{
protected:
    test_support::NginxServer nginx_{kTlsLocations};
    test_support::TinyProxy proxy_{"alice", "s3cret"};
};

// Covers a GET and a POST with the right credentials; the body has to pass the proxy unchanged.
TEST_F(HttpProxyTest, RequestsGoThroughTheProxyWithItsCredentials)
{
    {
        http_test::ProxySettings settings(true, "127.0.0.1", proxy_.port(), "alice", "s3cret");
        ResponsePtr const got = http::get(nginx_.url("/hello"), nullptr);
        EXPECT_TRUE(got->isOk()) << got->headerText() << proxy_.log();
        EXPECT_EQ(got->text(), "hello");
        ResponsePtr const posted = http::post(nginx_.url("/sink"), "a=1", Headers{}, nullptr);
        EXPECT_TRUE(posted->isOk()) << posted->headerText();
    }
    auto const log = nginx_.accessLog(2);
    ASSERT_EQ(log.size(), 2u);
    for (auto const& entry : log)
        EXPECT_FALSE(http_test::absentInLog(entry.via)) << entry.uri << " did not pass the proxy";
    EXPECT_EQ(log[1].body, "a=1");
}

TEST_F(HttpProxyTest, WrongCredentialsAreRefusedByTheProxy)
{
    // tinyproxy asks for credentials with 407 and refuses wrong ones with 401.
    struct Case
    {
        char const* username;
        char const* password;
        int status;
    } const cases[] = {{"alice", "wrong", 401}, {"alice", "", 401}, {"", "", 407}};
    // The empty password still counts as an attempt to log in and gets 401; only when both values
    // are empty are no credentials sent, which gives 407.
    for (auto const& c : cases) {
        http_test::ProxySettings settings(true, "127.0.0.1", proxy_.port(), c.username, c.password);
        ResponsePtr const response = http::get(nginx_.url("/hello"), Headers{});
        EXPECT_FALSE(response->isOk()) << c.username << ":" << c.password;
        EXPECT_EQ(http_test::lastStatusInHeader(*response), c.status) << response->headerText();
        // Shows that the refusal was written by the proxy itself and not passed on from nginx.
        EXPECT_NE(response->headerText().find("Server: tinyproxy"), std::string::npos) << response->headerText();
    }
    EXPECT_TRUE(nginx_.accessLog().empty());
}

// The password is wrong on purpose: a request that took the proxy after all would be refused, so
// success already shows a direct connection. The missing Via headers in the log confirm it.
TEST_F(HttpProxyTest, WithoutAnAddressOrSwitchedOffRequestsGoDirect)
{
    {
        http_test::ProxySettings settings(true, "", proxy_.port(), "alice", "wrong");
        EXPECT_TRUE(http::get(nginx_.url("/hello"), nullptr)->isOk());
    }
    {
        http_test::ProxySettings settings(false, "127.0.0.1", proxy_.port(), "alice", "wrong");
        EXPECT_TRUE(http::get(nginx_.url("/hello"), nullptr)->isOk());
    }
    {
        // loadDataFromUrl never takes the proxy.
        http_test::ProxySettings settings(true, "127.0.0.1", proxy_.port(), "alice", "wrong");
        std::vector<char> const body = core::network::loadDataFromUrl(QString::fromStdString(nginx_.url("/hello")));
        EXPECT_EQ(std::string(body.begin(), body.end()), "hello");
    }
    auto const log = nginx_.accessLog(3);
    ASSERT_EQ(log.size(), 3u);
    for (auto const& entry : log)
        EXPECT_TRUE(http_test::absentInLog(entry.via)) << entry.via;
}

// The settings are read afresh for a request. Correcting the password on the same settings object
// is enough, with nothing to restart in between.
TEST_F(HttpProxyTest, ASettingsChangeReachesTheNextRequest)
{
    http_test::ProxySettings settings(true, "127.0.0.1", proxy_.port(), "alice", "wrong");
    EXPECT_FALSE(http::get(nginx_.url("/hello"), nullptr)->isOk());
    core::settings::globalSettings()->network()->setPassword("s3cret");
    EXPECT_TRUE(http::get(nginx_.url("/hello"), nullptr)->isOk());
}

class HttpTlsTest : public ::testing::Test
{
protected:
    test_support::NginxServer nginx_{kTlsLocations, true};
};

// The test CA is neither among the built-in roots nor in the system's store.
TEST_F(HttpTlsTest, AnUnknownAuthorityIsRefused)
{
    // The connection fails during the TLS handshake, before any HTTP is spoken. That is why the
    // response has neither header nor body and the server's log stays empty.
    ResponsePtr const got = http::get(nginx_.tlsUrl("/hello"), nullptr);
    EXPECT_FALSE(got->isOk());
    EXPECT_TRUE(got->headerData().empty());
    EXPECT_TRUE(got->data().empty());
    EXPECT_FALSE(http::post(nginx_.tlsUrl("/sink"), "a=1")->isOk());
    // This function reports a failure by throwing, where the other helpers return a response that
    // is not ok.
    EXPECT_THROW(core::network::loadDataFromUrl(QString::fromStdString(nginx_.tlsUrl("/hello"))), std::runtime_error);
    EXPECT_TRUE(nginx_.accessLog().empty());
}

// The counterpart of the refusal above: with the server's own authority named, the same address
// works, so the refusal was about trust and not about a broken server.
TEST_F(HttpTlsTest, AHandleThatTrustsTheAuthorityGetsThrough)
{
    CURL* curl = static_cast<CURL*>(core::network::curl_easy_init_ex());
    ASSERT_NE(curl, nullptr);
    std::string const url = nginx_.tlsUrl("/hello");
    std::string const ca = nginx_.caFile();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    // curl_easy_setopt takes variable arguments and cannot convert a lambda by itself; the plus
    // sign turns it into the plain function pointer libcurl expects. The callback must return the
    // number of bytes it was given, because libcurl aborts the transfer on any other value.
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* target) {
            static_cast<std::string*>(target)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    CURLcode const result = curl_easy_perform(curl);
    // Has to be a long, since libcurl writes a long through this pointer.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    EXPECT_EQ(result, CURLE_OK) << curl_easy_strerror(result);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "hello");
}

// Compares the certificates compiled into the program with the bundle file named by the
// environment variable, by counting the BEGIN lines in the file.
TEST(RootCertificatesTest, EveryCertificateOfTheBundleIsBuiltInAndParses)
{
    std::string const bundle = test_support::readFile(qEnvironmentVariable("VZ_ROOT_CERTIFICATE_BUNDLE").toStdString());
    std::ptrdiff_t inBundle = 0;
    for (size_t at = bundle.find("-----BEGIN CERTIFICATE-----"); at != std::string::npos;
         at = bundle.find("-----BEGIN CERTIFICATE-----", at + 1))
        ++inBundle;
    // A bundle that is missing or cut short would give a small count, and the test stops here with
    // a clear cause.
    ASSERT_GT(inBundle, 100);
    EXPECT_EQ(roots::kBuiltInPemCount, static_cast<size_t>(inBundle));
    // Texts that do not parse are left out of the set, so equal sizes mean that every one of them
    // parsed.
    EXPECT_EQ(roots::builtIn().size(), roots::kBuiltInPemCount);
    EXPECT_EQ(&roots::builtIn(), &roots::builtIn()) << "parsed once";
}

TEST(RootCertificatesTest, TextsThatDoNotParseAreLeftOut)
{
    std::string const valid = roots::kBuiltInPems[0];
    std::string const truncated = valid.substr(0, valid.size() / 2);
    // An exclamation mark is not a base64 character, so eight of them in the middle spoil the text
    // while its length stays the same.
    std::string const corrupted = std::string(valid).replace(valid.size() / 2, 8, "!!!!!!!!");
    // Only the first and the last of the seven are valid. Having one at the end shows that parsing
    // goes on after a failure, a null pointer included.
    char const* const texts[] = {valid.c_str(), "not a certificate",   truncated.c_str(), "", corrupted.c_str(),
                                 nullptr,       roots::kBuiltInPems[1]};
    roots::CertificateSet const set(texts, std::size(texts));
    EXPECT_EQ(set.size(), 2u);
    // OpenSSL keeps its errors in a queue per thread, and an entry left behind could be taken for
    // the failure of a later, unrelated call.
    EXPECT_EQ(ERR_peek_error(), 0u) << "failed parses leave nothing for libcurl to misread";
}

TEST(RootCertificatesTest, TheContextHookFillsTheStoreOnce)
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    ASSERT_NE(context, nullptr);
    // The context keeps ownership of the store: it is released with the context, so `store` must
    // not be used after SSL_CTX_free.
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    size_t const before = storeSize(store);
    roots::addBuiltInToContext(context);
    EXPECT_EQ(storeSize(store), before + roots::builtIn().size());
    // libcurl has put the system's store in already: the same roots again are no error and no duplicate.
    roots::addBuiltInToContext(context);
    EXPECT_EQ(storeSize(store), before + roots::builtIn().size());
    EXPECT_EQ(ERR_peek_error(), 0u);
    SSL_CTX_free(context);
    // A null context has to be accepted; the test passes if the call simply returns.
    roots::addBuiltInToContext(nullptr);
}

} // namespace
