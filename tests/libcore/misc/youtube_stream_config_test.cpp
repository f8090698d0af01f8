#include "libcore/misc/youtube_stream_config.h"

#include "libcore/misc/build_values.h"
#include "libcore/misc/curl_helpers.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/youtube_source.h"
#include "libcore/misc/youtube_source_config.h"
#include "libcore/network/timeouts.h"
#include "libcore/settings/network.h"
#include "libcore/settings/settings.h"
#include "tests/support/http_servers.h"
#include "tests/support/qt_messages.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>
#include <QSysInfo>

#include <json/json.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#ifndef VZ_WEBVIDEO_SIGNING_TEXT
#error "the build passes the resolver's signing text"
#endif

namespace {

using core::misc::YoutubeStreamConfig;
using test_support::NginxServer;

std::string commandOutput(std::string const& command)
{
    // The test's locale is not installed on the machine; the shell would warn about it.
    std::string const locale = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    setenv("LC_ALL", locale.c_str(), 1);
    return out;
}

// Everything the call writes to file descriptor 1.
std::string standardOutputOf(std::function<void()> const& call)
{
    char path[] = "/tmp/vz-youtube-stdout.XXXXXX";
    int const file = mkstemp(path);
    if (file < 0)
        return "<no capture file>";
    std::fflush(stdout);
    int const saved = dup(1);
    dup2(file, 1);
    auto restore = [&] {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        close(file);
    };
    try {
        call();
    } catch (...) {
        restore();
        unlink(path);
        throw;
    }
    restore();
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    unlink(path);
    return s.str();
}

// The form fields of a body as Python's form decoder sees them: field name to all of its values.
QJsonObject decodeForm(std::string const& body)
{
    char path[] = "/tmp/vz-youtube-form.XXXXXX";
    int const file = mkstemp(path);
    if (file < 0)
        return {};
    if (write(file, body.data(), body.size()) != static_cast<ssize_t>(body.size()))
        return {};
    close(file);
    std::string const json = commandOutput(
        "python3 -c 'import json, sys, urllib.parse; "
        "print(json.dumps(urllib.parse.parse_qs(sys.stdin.read(), keep_blank_values=True, strict_parsing=True)))' <" +
        std::string(path));
    unlink(path);
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

// The signature as the resolver checks it, made with the shell's own tools.
std::string signatureOf(std::string const& os, std::string const& version, std::string const& lang,
                        std::string const& url)
{
    setenv("VZ_SIG_OS", os.c_str(), 1);
    setenv("VZ_SIG_VERSION", version.c_str(), 1);
    setenv("VZ_SIG_LANG", lang.c_str(), 1);
    setenv("VZ_SIG_URL", url.c_str(), 1);
    setenv("VZ_SIG_SECRET", VZ_WEBVIDEO_SIGNING_TEXT, 1);
    std::string const out =
        commandOutput("printf %s \"$VZ_SIG_OS$VZ_SIG_VERSION$VZ_SIG_LANG$VZ_SIG_URL$VZ_SIG_SECRET\" | sha1sum");
    return out.substr(0, out.find(' '));
}

// A resolver of nginx: /geturl.php records the form it gets, /answers/ serves the test's files to a POST.
class YoutubeResolver : public ::testing::Test
{
protected:
    YoutubeResolver()
        : nginx("location = /geturl.php { proxy_pass http://127.0.0.1:@PORT@/__sink; }\n"
                "location /answers/ { error_page 405 =200 $uri; }\n"
                "location = /answers-500 { return 500 '{\"title\": \"from an error page\"}'; }")
    {}

    void SetUp() override
    {
        std::filesystem::create_directories(nginx.root() / "answers");
        useResolver("/geturl.php");
        curl::setProxy(nullptr, nullptr, nullptr, nullptr);
        core::settings::globalSettings()->network()->setProxyEnabled(false);
    }

    void TearDown() override
    {
        unsetenv("VEZMORA_WEBVIDEO_RESOLVER");
        curl::setProxy(nullptr, nullptr, nullptr, nullptr);
        core::settings::globalSettings()->network()->setProxyEnabled(false);
    }

    void useResolver(std::string const& path) { setenv("VEZMORA_WEBVIDEO_RESOLVER", nginx.url(path).c_str(), 1); }

    void answerWith(std::string const& name, std::string const& content)
    {
        std::ofstream(nginx.root() / "answers" / name, std::ios::binary) << content;
        useResolver("/answers/" + name);
    }

    NginxServer nginx;
};

TEST_F(YoutubeResolver, SendsOneSignedFormWhoseUrlSurvivesAnyCharacters)
{
    std::string const pages[] = {
        "https://www.youtube.com/watch?v=dQw4w9WgXcQ",
        "https://www.youtube.com/watch?v=abc&t=10s&os=linux&sig=forged",
        "https://www.youtube.com/watch?v=a=b==&list=x%26y+z #frag",
        "https://example.com/\xc3\xa9t\xc3\xa9?q=1;2",
    };
    std::string const version = QSysInfo::productVersion().toStdString();
    for (size_t i = 0; i < std::size(pages); ++i) {
        std::string const& page = pages[i];
        EXPECT_EQ(core::misc::generateYoutubeConfigJson(QString::fromStdString(page)), "sunk");

        auto const log = nginx.accessLog(i + 1);
        ASSERT_EQ(log.size(), i + 1) << nginx.errorLog();
        auto const& entry = log.back();
        EXPECT_EQ(entry.method, "POST");
        EXPECT_EQ(entry.contentType, "application/x-www-form-urlencoded");
        EXPECT_EQ(entry.userAgent, core::misc::commonUserAgent().toStdString());
        EXPECT_EQ(entry.body.find(VZ_WEBVIDEO_SIGNING_TEXT), std::string::npos) << "the signing text was sent";

        QJsonObject const form = decodeForm(entry.body);
        ASSERT_EQ(form.keys(), (QStringList{"lang", "os", "sig", "url", "version"})) << entry.body;
        for (auto const& key : form.keys())
            EXPECT_EQ(form[key].toArray().size(), 1) << key.toStdString() << " in " << entry.body;
        auto value = [&](char const* key) { return form[key].toArray().at(0).toString().toStdString(); };
        EXPECT_EQ(value("url"), page);
        EXPECT_EQ(value("os"), "mac");
        EXPECT_EQ(value("version"), version);
        // The test runs in a German locale with French as the program's language: the locale decides.
        EXPECT_EQ(value("lang"), "de");
        EXPECT_EQ(value("sig"), signatureOf("mac", version, "de", page)) << page;
    }
}

TEST_F(YoutubeResolver, ReadsTheAnswerIntoTheRecord)
{
    answerWith("full.json", R"({
        "duration": 213,
        "title": "Caf\u00e9 \"live\"",
        "thumbnailUrl": "https://i.example.com/vi/x/hq.jpg",
        "description": "line one\nline two",
        "unknown": [1, 2, 3],
        "streams": [
            {"itag": 22, "url": "https://r1.example.com/videoplayback?id=1&itag=22"},
            {"itag": 18, "url": "https://r2.example.com/videoplayback?id=1&itag=18", "extra": true},
            {"itag": 140, "url": "https://r3.example.com/a"}
        ]
    })");

    YoutubeStreamConfig const config =
        core::misc::generateYoutubeStreamConfigByUrl(QStringLiteral("https://www.youtube.com/watch?v=x"));
    EXPECT_EQ(config.duration, 213);
    EXPECT_EQ(config.title, QString::fromUtf8("Caf\xc3\xa9 \"live\""));
    EXPECT_EQ(config.thumbnailUrl, QStringLiteral("https://i.example.com/vi/x/hq.jpg"));
    EXPECT_EQ(config.description, QStringLiteral("line one\nline two"));
    ASSERT_EQ(config.streams.size(), 3u);
    int const itags[] = {22, 18, 140};
    char const* const urls[] = {"https://r1.example.com/videoplayback?id=1&itag=22",
                                "https://r2.example.com/videoplayback?id=1&itag=18", "https://r3.example.com/a"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(config.streams[i].itag, itags[i]);
        EXPECT_EQ(config.streams[i].url, QString::fromLatin1(urls[i]));
    }
}

TEST_F(YoutubeResolver, AnswerOfAnErrorStatusIsStillTheAnswer)
{
    useResolver("/answers-500");
    EXPECT_EQ(core::misc::generateYoutubeStreamConfigByUrl(QStringLiteral("https://youtu.be/x")).title,
              QStringLiteral("from an error page"));
}

TEST_F(YoutubeResolver, AnswerTextEndsAtItsFirstZeroByte)
{
    answerWith("zero.json", std::string("{\"duration\": 7}\0 trailing bytes", 32));
    EXPECT_EQ(core::misc::generateYoutubeConfigJson(QStringLiteral("https://youtu.be/x")), "{\"duration\": 7}");
    EXPECT_EQ(core::misc::generateYoutubeStreamConfigByUrl(QStringLiteral("https://youtu.be/x")).duration, 7);
}

TEST_F(YoutubeResolver, UnreachableResolverWarnsWithTheReasonAndGivesNoConfig)
{
    setenv("VEZMORA_WEBVIDEO_RESOLVER",
           ("http://127.0.0.1:" + std::to_string(test_support::freeLoopbackPort()) + "/geturl.php").c_str(), 1);

    // The reason is a warning of the program's messages; standard output stays the user's.
    std::string text = "not called";
    {
        test_support::QtMessages const warnings(QtWarningMsg);
        EXPECT_EQ(
            standardOutputOf([&] { text = core::misc::generateYoutubeConfigJson(QStringLiteral("https://y/x")); }), "");
        EXPECT_EQ(warnings.lines(), QStringList{QStringLiteral("Web video resolver: Connection error")});
    }
    EXPECT_EQ(text, "");

    std::string error;
    standardOutputOf([&] {
        try {
            core::misc::generateYoutubeStreamConfigByUrl(QStringLiteral("https://y/x"));
        } catch (std::runtime_error const& e) {
            error = e.what();
        }
    });
    EXPECT_EQ(error, "Cannot parse config");
}

// A loopback port that takes connections into its backlog and never answers: a resolver that hangs.
class SilentListener
{
public:
    SilentListener()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_socket, 8) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on the loopback");
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { close(m_socket); }
    SilentListener(SilentListener const&) = delete;
    SilentListener& operator=(SilentListener const&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/geturl.php"; }

private:
    int m_socket = -1;
    int m_port = 0;
};

long long millisecondsAfter(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(YoutubeResolver, CancellableRequestSendsTheSameSignedForm)
{
    QString const page = QStringLiteral("https://www.youtube.com/watch?v=a=b&t=1s&sig=forged");
    std::atomic<bool> const neverSet{false};
    EXPECT_EQ(core::misc::generateYoutubeConfigJson(page), "sunk");
    EXPECT_EQ(core::misc::generateYoutubeConfigJson(page, &neverSet), "sunk");
    auto const log = nginx.accessLog(2);
    ASSERT_EQ(log.size(), 2u) << nginx.errorLog();
    EXPECT_EQ(log[1].body, log[0].body);
    EXPECT_EQ(log[1].userAgent, log[0].userAgent);
    EXPECT_EQ(log[1].contentType, log[0].contentType);

    answerWith("cancellable.json", R"({"duration": 5, "streams": [{"itag": 18, "url": "https://r/x"}]})");
    YoutubeStreamConfig const config = core::misc::generateYoutubeStreamConfigByUrl(page, &neverSet);
    EXPECT_EQ(config.duration, 5);
    ASSERT_EQ(config.streams.size(), 1u);
    EXPECT_EQ(config.streams[0].itag, 18);
}

TEST_F(YoutubeResolver, CancelledRequestToAResolverThatNeverAnswersGivesUpAtOnce)
{
    SilentListener const resolver;
    setenv("VEZMORA_WEBVIDEO_RESOLVER", resolver.url().c_str(), 1);

    for (int delayMs : {0, 300}) {
        SCOPED_TRACE("cancelled after " + std::to_string(delayMs) + " ms");
        std::atomic<bool> cancelled{delayMs == 0};
        std::string text = "not returned";
        test_support::QtMessages const warnings(QtWarningMsg);
        std::thread request(
            [&] { text = core::misc::generateYoutubeConfigJson(QStringLiteral("https://y/x"), &cancelled); });
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        auto const set = std::chrono::steady_clock::now();
        cancelled = true;
        request.join();
        EXPECT_LT(millisecondsAfter(set), 1000);
        EXPECT_EQ(text, "");
        EXPECT_EQ(warnings.lines(), QStringList{QStringLiteral("Web video resolver: Cancelled")});

        std::string error;
        try {
            core::misc::generateYoutubeStreamConfigByUrl(QStringLiteral("https://y/x"), &cancelled);
        } catch (std::runtime_error const& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "Cannot parse config");
    }
}

TEST_F(YoutubeResolver, CancellableRequestStillEndsAtTheStallLimit)
{
    SilentListener const resolver;
    setenv("VEZMORA_WEBVIDEO_RESOLVER", resolver.url().c_str(), 1);
    core::network::RequestTimeouts const saved = core::network::requestTimeouts();
    core::network::setRequestTimeouts({std::chrono::milliseconds(1000), std::chrono::milliseconds(1000)});
    std::atomic<bool> const neverSet{false};
    std::string text = "not returned";
    {
        test_support::QtMessages const warnings(QtWarningMsg);
        text = core::misc::generateYoutubeConfigJson(QStringLiteral("https://y/x"), &neverSet);
        EXPECT_EQ(warnings.lines(), QStringList{QStringLiteral("Web video resolver: Connection error")});
    }
    core::network::setRequestTimeouts(saved);
    EXPECT_EQ(text, "");
}

TEST_F(YoutubeResolver, EnabledProxyIsHandedOnAndKeptWhenDisabled)
{
    auto* network = core::settings::globalSettings()->network();
    network->setAddress(QStringLiteral("proxy.invalid"));
    network->setPort(3128);
    network->setUsername(QString::fromUtf8("u\xc3\xa9"));
    network->setPassword(QStringLiteral("p"));
    network->setProxyEnabled(true);

    EXPECT_EQ(core::misc::generateYoutubeConfigJson(QStringLiteral("https://y/1")), "sunk");
    EXPECT_EQ(curl::proxyText(), "u\xc3\xa9:p@proxy.invalid:3128");

    network->setProxyEnabled(false);
    network->setAddress(QStringLiteral("other.invalid"));
    EXPECT_EQ(core::misc::generateYoutubeConfigJson(QStringLiteral("https://y/2")), "sunk");
    EXPECT_EQ(curl::proxyText(), "u\xc3\xa9:p@proxy.invalid:3128");

    // The resolver's post goes straight to the resolver, whatever the proxy text.
    EXPECT_EQ(nginx.accessLog(2).size(), 2u);
}

// --- the object interface ----------------------------------------------------------------------------------------

TEST(YoutubeSourceInterface, ObjectCopiesOutItsTextWithATerminatingZero)
{
    using core::misc::youtubesource::YoutubeSourceConfig;
    EXPECT_EQ(core::misc::youtubesource::youtubeStreamConfigVersion(), 6);
    core::misc::youtubesource::destroyYoutubeStreamConfig(nullptr);

    YoutubeSourceConfig const empty;
    ASSERT_EQ(empty.bufferSize(), 1u);
    char one = 'x';
    empty.copyToBuffer(&one);
    EXPECT_EQ(one, '\0');

    std::string const text("{}\0rest", 7);
    YoutubeSourceConfig const full(std::vector<char>(text.begin(), text.end()));
    ASSERT_EQ(full.bufferSize(), 8u);
    std::vector<char> buffer(full.bufferSize() + 1, '#');
    full.copyToBuffer(buffer.data());
    EXPECT_EQ(std::string(buffer.data(), 7), text);
    EXPECT_EQ(buffer[7], '\0');
    EXPECT_EQ(buffer[8], '#') << "wrote past the buffer";
    full.copyToBuffer(nullptr);

    // No page address: no request, an empty answer.
    auto* none = core::misc::youtubesource::generateYoutubeStreamConfig(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->bufferSize(), 1u);
    core::misc::youtubesource::destroyYoutubeStreamConfig(none);
}

TEST(YoutubeSourceInterface, SetProxyForwardsToTheCurlHelpers)
{
    core::misc::youtubesource::setProxy("h", "8080", "u", "p");
    EXPECT_EQ(curl::proxyText(), "u:p@h:8080");
    core::misc::youtubesource::setProxy("h", "", "u", "p");
    EXPECT_EQ(curl::proxyText(), "");
}

// --- reading answers ---------------------------------------------------------------------------------------------

struct ResolverAnswerCase
{
    char const* text;
    int duration;
    char const* title;
    size_t streams;
};

TEST(ParseConfig, ReadsWhatTheAnswerHas)
{
    ResolverAnswerCase const cases[] = {
        {"{}", -1, "", 0},
        {R"({"duration": 0})", 0, "", 0},
        {R"({"duration": null, "title": "t"})", -1, "t", 0},
        {R"({"duration": 12.0})", 12, "", 0},
        {R"({"duration": ""})", -1, "", 0},
        {R"({"streams": []})", -1, "", 0},
        {R"({"streams": null})", -1, "", 0},
        {R"({"title": 5})", -1, "5", 0},
        {"// the service may comment its answers\n{\"duration\": 3, /* inline */ \"streams\": [{}]}", 3, "", 1},
    };
    for (auto const& c : cases) {
        YoutubeStreamConfig config;
        ASSERT_NO_THROW(config = core::misc::parseConfig(c.text)) << c.text;
        EXPECT_EQ(config.duration, c.duration) << c.text;
        EXPECT_EQ(config.title, QString::fromUtf8(c.title)) << c.text;
        EXPECT_TRUE(config.thumbnailUrl.isEmpty() && config.description.isEmpty()) << c.text;
        EXPECT_EQ(config.streams.size(), c.streams) << c.text;
    }
    // A stream object without members reads as format 0 with no address.
    auto const bare = core::misc::parseConfig(R"({"streams": [{}]})");
    ASSERT_EQ(bare.streams.size(), 1u);
    EXPECT_EQ(bare.streams[0].itag, 0);
    EXPECT_TRUE(bare.streams[0].url.isEmpty());
}

TEST(ParseConfig, TextThatIsNotJsonCannotBeParsed)
{
    for (char const* text : {"", "sunk", "<html><body>502 Bad Gateway</body></html>", "{\"title\": ", "{]"}) {
        try {
            core::misc::parseConfig(text);
            ADD_FAILURE() << "no exception for " << text;
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), "Cannot parse config") << text;
        }
    }
}

TEST(ParseConfig, MembersOfTheWrongTypeRaiseTheJsonLibrarysException)
{
    for (char const* text : {
             "[]",
             "5",
             "null",
             R"({"duration": "long"})",
             R"({"duration": {}})",
             R"({"streams": "none"})",
             R"({"streams": {}})",
             R"({"streams": {"itag": 22}})",
             R"({"streams": [1]})",
             R"({"streams": [null]})",
             R"({"streams": [{"itag": "22"}]})",
             R"({"streams": [{"itag": 22, "url": []}]})",
         }) {
        EXPECT_THROW(core::misc::parseConfig(text), Json::Exception) << text;
    }
}

} // namespace

VZ_TEST_MAIN(youtube_stream_config_test)
{
    // The language code must follow the user's locale, whatever language the program itself was switched to.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    curl::globalInit();
    ::testing::InitGoogleTest(&argc, argv);
    int const result = RUN_ALL_TESTS();
    curl::globalDeinit();
    return result;
}
