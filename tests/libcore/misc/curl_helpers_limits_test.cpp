#include "libcore/misc/curl_helpers.h"

#include "libcore/network/timeouts.h"
#include "tests/support/child_process.h"
#include "tests/support/http_servers.h"
#include "tests/support/peak_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

// The resolver's requests against hostile answers: bodies that never end or are too big, and transfers that
// stall, from the scripted server on 127.0.0.1 (through nginx for post, since the scripted server answers GET only).

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kLimitsMiB = std::size_t(1) << 20;

class CurlLimitsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(curl::globalInit(), 0); }
    void TearDown() override { curl::globalDeinit(); }
};

::testing::Environment* const g_limitsEnvironment = ::testing::AddGlobalTestEnvironment(new CurlLimitsEnvironment);

long long elapsedMs(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The request's body, or the message of the std::runtime_error it threw.
struct CurlOutcome
{
    std::vector<char> body;
    std::string error;
};

CurlOutcome curlOutcomeOf(std::function<std::vector<char>()> const& call)
{
    try {
        return {call(), std::string()};
    } catch (std::runtime_error const& e) {
        return {{}, e.what()};
    }
}

struct CurlRequest
{
    char const* name;
    std::function<std::vector<char>(std::string const& path, std::size_t limit)> call;
};

// The slowly sent body of the stall test.
std::size_t const kTrickleBytes = 6500;

class CurlLimitsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scripted_ = new test_support::ScriptedHttpServer();
        nginx_ = new test_support::NginxServer(scripted_->proxyLocations() +
                                               "location = /trickle.bin { limit_rate 1000; }\n");
        // nginx paces by whole seconds of its clock, counted from the second the request came in: a body of n
        // kilobytes at 1000 bytes a second may end anywhere from n - 2 to n - 1 seconds after the request. At 6500
        // bytes that is 4.5 s or more, past the stall limit of 3 s that the slow body must outlast.
        std::ofstream(nginx_->root() / "trickle.bin", std::ios::binary) << std::string(kTrickleBytes, 'r');
    }
    static void TearDownTestSuite()
    {
        delete nginx_;
        delete scripted_;
    }

    static std::vector<CurlRequest> requests()
    {
        return {
            {"loadDataFromUrl", [](std::string const& path,
                                   std::size_t limit) { return curl::loadDataFromUrl(scripted_->url(path), limit); }},
            {"post", [](std::string const& path,
                        std::size_t limit) { return curl::post(nginx_->url("/scripted" + path), "a=1", limit); }},
        };
    }

    static test_support::ScriptedHttpServer* scripted_;
    static test_support::NginxServer* nginx_;
};

test_support::ScriptedHttpServer* CurlLimitsTest::scripted_ = nullptr;
test_support::NginxServer* CurlLimitsTest::nginx_ = nullptr;

TEST_F(CurlLimitsTest, ABodyAboveTheLimitIsRefusedAtOnce)
{
    struct Case
    {
        std::string path;
        std::size_t limit;
    } const cases[] = {
        {"/endless", curl::kMaxBodyBytes},
        {"/endless", kLimitsMiB},
        {"/sized/" + std::to_string(std::size_t(8) << 30), curl::kMaxBodyBytes},
        {"/sized/" + std::to_string(kLimitsMiB + 1), kLimitsMiB},
        {"/chunked/" + std::to_string(kLimitsMiB + 1), kLimitsMiB},
    };
    for (CurlRequest const& request : requests()) {
        for (Case const& c : cases) {
            std::string const what = std::string(request.name) + " " + c.path + " limit " + std::to_string(c.limit);
            auto const start = Clock::now();
            CurlOutcome const outcome = curlOutcomeOf([&] { return request.call(c.path, c.limit); });
            // Shows that the transfer ends; what it holds meanwhile is bounded by the memory test below.
            EXPECT_LT(elapsedMs(start), 20000) << what;
            EXPECT_EQ(outcome.error, "Answer body above the limit of " + std::to_string(c.limit) + " bytes") << what;
        }
    }
}

TEST_F(CurlLimitsTest, ABodyUpToTheLimitArrivesWhole)
{
    struct Case
    {
        std::string path;
        std::size_t size;
        char fill;
    } const cases[] = {
        {"/sized/" + std::to_string(kLimitsMiB), kLimitsMiB, 's'},
        {"/chunked/" + std::to_string(kLimitsMiB), kLimitsMiB, 'e'},
        {"/sized/0", 0, 's'},
    };
    for (CurlRequest const& request : requests()) {
        for (Case const& c : cases) {
            std::string const what = std::string(request.name) + " " + c.path;
            CurlOutcome const outcome = curlOutcomeOf([&] { return request.call(c.path, kLimitsMiB); });
            EXPECT_EQ(outcome.error, "") << what;
            EXPECT_EQ(outcome.body.size(), c.size) << what;
            EXPECT_EQ(std::count(outcome.body.begin(), outcome.body.end(), c.fill), std::ptrdiff_t(c.size)) << what;
        }
    }
}

// The start of a body, then nothing: a connection error after the stall limit, long before the default limit of a
// minute (the upper bound leaves room for a loaded machine). A slow but moving body, longer in all than the limit,
// arrives whole.
TEST_F(CurlLimitsTest, AStallEndsTheRequestInTimeAndASlowBodyArrives)
{
    core::network::RequestTimeouts const saved = core::network::requestTimeouts();
    core::network::setRequestTimeouts({2000ms, 3000ms});
    struct Case
    {
        char const* name;
        std::function<std::vector<char>()> call;
        char const* error;
        long long atLeastMs, belowMs;
        std::size_t size;
    } const cases[] = {
        {"stalled get", [] { return curl::loadDataFromUrl(scripted_->url("/stall/1024")); }, "Connection error", 3000,
         8000, 0},
        {"stalled post", [] { return curl::post(nginx_->url("/scripted/stall/1024"), "a=1"); }, "Connection error",
         3000, 8000, 0},
        {"slow get", [] { return curl::loadDataFromUrl(nginx_->url("/trickle.bin")); }, "", 3500, 60000, kTrickleBytes},
    };
    // All at once, to keep the test short.
    std::vector<std::future<std::pair<CurlOutcome, long long>>> runs;
    for (Case const& c : cases) {
        runs.push_back(std::async(std::launch::async, [&c] {
            auto const start = Clock::now();
            CurlOutcome outcome = curlOutcomeOf(c.call);
            return std::make_pair(std::move(outcome), elapsedMs(start));
        }));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        auto const [outcome, ms] = runs[i].get();
        EXPECT_EQ(outcome.error, cases[i].error) << cases[i].name;
        EXPECT_EQ(outcome.body.size(), cases[i].size) << cases[i].name;
        EXPECT_GE(ms, cases[i].atLeastMs) << cases[i].name;
        EXPECT_LT(ms, cases[i].belowMs) << cases[i].name;
    }
    core::network::setRequestTimeouts(saved);
}

// In a child process of its own, so that no earlier peak hides it.
TEST(CurlMemoryTest, AnEndlessBodyPeaksNearTheDefaultLimit)
{
    test_support::runChild("CurlMemoryChild.DISABLED_EndlessBody");
}

TEST(CurlMemoryChild, DISABLED_EndlessBody)
{
    test_support::ScriptedHttpServer scripted;
    test_support::resetPeakResident();
    long long const before = test_support::peakResidentKiB();
    EXPECT_THROW(curl::loadDataFromUrl(scripted.url("/endless")), std::runtime_error);
    double const growthMiB = double(test_support::peakResidentKiB() - before) / 1024.0;
    double const limitMiB = double(curl::kMaxBodyBytes) / double(kLimitsMiB);
    EXPECT_GT(before, 0);
    EXPECT_GT(growthMiB, limitMiB / 2);
    EXPECT_LT(growthMiB, 2.5 * limitMiB);
}

} // namespace
