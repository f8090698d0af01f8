#include "libcore/network/timeouts.h"

#include "tests/support/http_servers.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using core::network::RequestTimeouts;
using core::network::requestTimeouts;
using core::network::setRequestTimeouts;
using Clock = std::chrono::steady_clock;

class TimeoutsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
    static void TearDownTestSuite() { curl_global_cleanup(); }
    void TearDown() override { setRequestTimeouts(RequestTimeouts{}); }

    // A plain handle with nothing but the time-outs, against the address; returns libcurl's result and how long
    // it took.
    static std::pair<CURLcode, Clock::duration> transfer(std::string const& url)
    {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        core::network::applyRequestTimeouts(curl);
        auto const start = Clock::now();
        CURLcode const result = curl_easy_perform(curl);
        auto const took = Clock::now() - start;
        curl_easy_cleanup(curl);
        return {result, took};
    }
};

TEST_F(TimeoutsTest, DefaultsAndLimits)
{
    RequestTimeouts const defaults = requestTimeouts();
    EXPECT_EQ(defaults.connect, 30000ms);
    EXPECT_EQ(defaults.stall, 60000ms);

    struct Case
    {
        std::chrono::milliseconds connect, stall;
        std::chrono::milliseconds connectTaken, stallTaken;
    } const cases[] = {
        {1500ms, 2500ms, 1500ms, 2500ms},
        {1ms, 1ms, 1ms, 1ms},
        {0ms, 0ms, 1ms, 1ms},
        {-5ms, -1ms, 1ms, 1ms},
    };
    for (Case const& c : cases) {
        setRequestTimeouts({c.connect, c.stall});
        EXPECT_EQ(requestTimeouts().connect, c.connectTaken) << c.connect.count();
        EXPECT_EQ(requestTimeouts().stall, c.stallTaken) << c.stall.count();
    }
    core::network::applyRequestTimeouts(nullptr);
}

// libcurl counts the stall in whole seconds: a part of a second must become one, never none (which would
// switch the limit off).
TEST_F(TimeoutsTest, TheStallLimitIsRoundedUpToWholeSeconds)
{
    test_support::SilentServer silent;
    std::string const url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
    struct Case
    {
        std::chrono::milliseconds stall;
        std::chrono::milliseconds atLeast, below;
    } const cases[] = {{1ms, 900ms, 1900ms}, {1001ms, 1900ms, 3000ms}};
    for (Case const& c : cases) {
        setRequestTimeouts({5000ms, c.stall});
        auto const [result, took] = transfer(url);
        EXPECT_EQ(result, CURLE_OPERATION_TIMEDOUT) << c.stall.count();
        EXPECT_GE(took, c.atLeast) << c.stall.count();
        EXPECT_LT(took, c.below) << c.stall.count();
    }
}

TEST_F(TimeoutsTest, AConnectionThatIsNotTakenEndsAtTheConnectLimit)
{
    test_support::SilentServer silent;
    // Fill the silent listener's queue; from then on the kernel drops the handshakes meant for it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(silent.port()));
    std::vector<int> fillers;
    for (int i = 0; i < 40; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        fcntl(fd, F_SETFL, O_NONBLOCK);
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    std::this_thread::sleep_for(200ms);

    setRequestTimeouts({300ms, 10000ms});
    auto const [result, took] = transfer("http://127.0.0.1:" + std::to_string(silent.port()) + "/");
    for (int fd : fillers)
        close(fd);
    EXPECT_EQ(result, CURLE_OPERATION_TIMEDOUT);
    EXPECT_GE(took, 250ms);
    EXPECT_LT(took, 1500ms);
}

} // namespace
