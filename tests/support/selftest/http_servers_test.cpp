#include "tests/support/http_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string capture(std::string const& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

TEST(HttpServers, NginxServesFilesOverPlainAndTlsAndLogsBodies)
{
    test_support::NginxServer nginx("location /post { proxy_pass http://127.0.0.1:@PORT@/__sink; }", true);
    std::ofstream(nginx.root() / "hello.txt") << "hello";

    EXPECT_EQ(capture("curl -s " + nginx.url("/hello.txt")), "hello");
    EXPECT_EQ(capture("curl -s --cacert " + nginx.caFile() + " " + nginx.tlsUrl("/hello.txt")), "hello");
    EXPECT_EQ(capture("curl -s -A agent-x --data 'a=1&b=2' " + nginx.url("/post")), "sunk");

    auto log = nginx.accessLog(3);
    ASSERT_EQ(log.size(), 3u) << nginx.errorLog();
    EXPECT_EQ(log[0].uri, "/hello.txt");
    EXPECT_EQ(log[1].serverPort, nginx.tlsPort());
    EXPECT_EQ(log[2].method, "POST");
    EXPECT_EQ(log[2].userAgent, "agent-x");
    EXPECT_EQ(log[2].body, "a=1&b=2");
    EXPECT_EQ(log[2].contentType, "application/x-www-form-urlencoded");
}

// A connection kept alive between requests, as libcurl keeps one: an answer is complete once its body is in,
// and nginx writes the request's log line only after that.
class KeptAliveConnection
{
public:
    explicit KeptAliveConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~KeptAliveConnection()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    KeptAliveConnection(KeptAliveConnection const&) = delete;
    KeptAliveConnection& operator=(KeptAliveConnection const&) = delete;

    bool connected() const { return connected_; }

    // Whether the answer to a GET of path came, up to and with body.
    bool get(std::string const& path, std::string const& body)
    {
        std::string const request = "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
        if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return false;
        std::string answer;
        char buffer[512];
        while (answer.find("\r\n\r\n" + body) == std::string::npos) {
            ssize_t const n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            answer.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// The log read right after an answer has that answer's line, and never the fixture's own probe. On a busy machine
// nginx's worker is often held up between the two, so a reader that did not wait fails this within a few rounds.
TEST(HttpServers, TheAccessLogHasTheLineOfEveryAnsweredRequest)
{
    test_support::NginxServer nginx("location = /ok { return 200 \"ok\"; }");
    KeptAliveConnection connection(nginx.port());
    ASSERT_TRUE(connection.connected());
    size_t const requests = 200;
    for (size_t i = 0; i < requests; ++i) {
        ASSERT_TRUE(connection.get("/ok", "ok")) << "request " << i;
        auto const log = nginx.accessLog();
        ASSERT_EQ(log.size(), i + 1) << "after request " << i;
        EXPECT_EQ(log.back().uri, "/ok");
    }
}

TEST(HttpServers, TinyProxyWantsItsCredentials)
{
    test_support::NginxServer nginx("");
    std::ofstream(nginx.root() / "x.txt") << "x";
    test_support::TinyProxy proxy("alice", "s3cret");
    std::string const via = " -x http://127.0.0.1:" + std::to_string(proxy.port()) + " ";

    EXPECT_EQ(capture("curl -s -o /dev/null -w '%{http_code}'" + via + nginx.url("/x.txt")), "407");
    EXPECT_EQ(capture("curl -s -U alice:s3cret" + via + nginx.url("/x.txt")), "x");
    auto log = nginx.accessLog(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].via, "-");
}

TEST(HttpServers, SilentServerAcceptsAndNeverAnswers)
{
    test_support::SilentServer silent;
    std::string out =
        capture("curl -s -m 1 -o /dev/null -w '%{http_code}' http://127.0.0.1:" + std::to_string(silent.port()) + "/");
    EXPECT_EQ(out, "000");
}

} // namespace
