#include "tests/support/http_servers.h"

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
