#include "libcore/network/http.h"

#include "tests/libcore/network/http_test_helpers.h"
#include "tests/support/child_process.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"
#include "tests/support/peak_memory.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// What the blocking helpers do with hostile answers: bodies that never end or are too big, and transfers that
// stall, against the scripted server on 127.0.0.1 (through nginx for the helpers that send a body, since the
// scripted server answers GET only).

namespace {

namespace http = core::network::http;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kMiB = std::size_t(1) << 20;

struct LimitedOutcome
{
    bool ok = false; // status 200, or no exception for the throwing helper
    std::vector<char> body;
    std::string error; // the throwing helper's message
};

LimitedOutcome limitedOutcomeOf(http::ResponsePtr const& response)
{
    EXPECT_EQ(response->data(), response->body());
    return {response->isOk(), response->body(), std::string()};
}

struct LimitedHelper
{
    char const* name;
    bool sendsBody; // reached through nginx
    std::function<LimitedOutcome(std::string const& url, std::size_t limit)> call;
};

std::vector<LimitedHelper> const& limitedHelpers()
{
    static std::vector<LimitedHelper> const helpers = {
        {"get with progress", false,
         [](std::string const& url, std::size_t limit) { return limitedOutcomeOf(http::get(url, nullptr, limit)); }},
        {"get with headers", false,
         [](std::string const& url, std::size_t limit) {
             return limitedOutcomeOf(http::get(url, http::Headers{{"X-Test", "1"}}, limit));
         }},
        {"loadDataFromUrl", false,
         [](std::string const& url, std::size_t limit) {
             try {
                 return LimitedOutcome{true, core::network::loadDataFromUrl(QString::fromStdString(url), limit), {}};
             } catch (std::runtime_error const& e) {
                 return LimitedOutcome{false, {}, e.what()};
             }
         }},
        {"post", true,
         [](std::string const& url, std::size_t limit) { return limitedOutcomeOf(http::post(url, "a=1", limit)); }},
        {"post with headers", true,
         [](std::string const& url, std::size_t limit) {
             return limitedOutcomeOf(http::post(url, "a=1", http::Headers{}, nullptr, limit));
         }},
        {"postForm", true,
         [](std::string const& url, std::size_t limit) {
             return limitedOutcomeOf(http::postForm(url, {{"a", "1"}}, {}, {}, nullptr, limit));
         }},
        {"put", true,
         [](std::string const& url, std::size_t limit) {
             return limitedOutcomeOf(http::put(url, std::vector<char>{'x'}, {}, nullptr, limit));
         }},
    };
    return helpers;
}

class HttpLimitsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scripted_ = new test_support::ScriptedHttpServer();
        nginx_ = new test_support::NginxServer(scripted_->proxyLocations() +
                                               "location = /trickle.bin { limit_rate 1000; }\n");
        std::ofstream(nginx_->root() / "trickle.bin", std::ios::binary) << std::string(4500, 'r');
    }
    static void TearDownTestSuite()
    {
        delete nginx_;
        delete scripted_;
    }

    static std::string urlFor(LimitedHelper const& helper, std::string const& path)
    {
        return helper.sendsBody ? nginx_->url("/scripted" + path) : scripted_->url(path);
    }

    static test_support::ScriptedHttpServer* scripted_;
    static test_support::NginxServer* nginx_;
};

test_support::ScriptedHttpServer* HttpLimitsTest::scripted_ = nullptr;
test_support::NginxServer* HttpLimitsTest::nginx_ = nullptr;

// One helper against one body above its limit: refused, with nothing kept and the limit named once in the log.
// The time bound only shows that the transfer ends (an endless body otherwise runs until the test's own end); what
// it holds meanwhile is bounded by the memory tests below. Reaching 64 MiB through nginx takes seconds on a loaded
// machine, hence the room.
void expectRefused(LimitedHelper const& helper, std::string const& url, std::string const& path, std::size_t limit)
{
    std::string const what = std::string(helper.name) + " " + path + " limit " + std::to_string(limit);
    LimitedOutcome outcome;
    auto const start = Clock::now();
    std::vector<test_support::LogRecord> const records =
        test_support::recordsLoggedBy([&] { outcome = helper.call(url, limit); });
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 20000) << what;
    EXPECT_FALSE(outcome.ok) << what;
    EXPECT_TRUE(outcome.body.empty()) << what;
    std::string const limitText = "Answer body above the limit of " + std::to_string(limit) + " bytes";
    if (std::string(helper.name) == "loadDataFromUrl") {
        EXPECT_EQ(outcome.error, limitText) << what;
    }
    EXPECT_EQ(test_support::countText(records, limitText), 1u) << what;
}

TEST_F(HttpLimitsTest, EveryHelperRefusesABodyAboveItsLimitAtOnce)
{
    std::string const cases[] = {
        "/endless",
        "/sized/" + std::to_string(kMiB + 1),
        "/chunked/" + std::to_string(kMiB + 1),
    };
    for (LimitedHelper const& helper : limitedHelpers()) {
        for (std::string const& path : cases)
            expectRefused(helper, urlFor(helper, path), path, kMiB);
    }
}

// The defaults, in a suite of their own: an endless body runs up to 64 MiB for each helper.
class HttpDefaultLimitTest : public HttpLimitsTest
{
};

TEST_F(HttpDefaultLimitTest, EveryHelperRefusesABodyAboveTheDefaultLimit)
{
    std::string const cases[] = {
        "/endless",
        // Far more announced than the limit: refused on the announcement, not after 64 MiB.
        "/sized/" + std::to_string(std::size_t(8) << 30),
    };
    for (LimitedHelper const& helper : limitedHelpers()) {
        for (std::string const& path : cases)
            expectRefused(helper, urlFor(helper, path), path, core::network::kMaxBodyBytes);
    }
}

TEST_F(HttpLimitsTest, ABodyUpToTheLimitArrivesWhole)
{
    struct Case
    {
        std::string path;
        std::size_t size;
        char fill;
    } const cases[] = {
        {"/sized/" + std::to_string(kMiB), kMiB, 's'},
        {"/chunked/" + std::to_string(kMiB), kMiB, 'e'},
        {"/sized/" + std::to_string(kMiB - 1), kMiB - 1, 's'},
        {"/chunked/1", 1, 'e'},
        {"/sized/0", 0, 's'},
    };
    for (LimitedHelper const& helper : limitedHelpers()) {
        for (Case const& c : cases) {
            std::string const what = std::string(helper.name) + " " + c.path;
            LimitedOutcome const outcome = helper.call(urlFor(helper, c.path), kMiB);
            EXPECT_TRUE(outcome.ok) << what << ": " << outcome.error;
            EXPECT_EQ(outcome.body.size(), c.size) << what;
            EXPECT_EQ(std::count(outcome.body.begin(), outcome.body.end(), c.fill), std::ptrdiff_t(c.size)) << what;
        }
    }
}

// A server that sends the start of a body and then nothing: the transfer ends between the stall limit and about
// a second after it, counted from the last byte (libcurl's own check took up to nine seconds for three).
TEST_F(HttpLimitsTest, AStalledBodyEndsWithinASecondOfTheStallLimit)
{
    http_test::ShortTimeouts const timeouts(2000ms, 3000ms);
    struct Progress : core::network::ICurlProgressCallback
    {
        void reportProgress(float download, float) override { furthest = std::max(furthest, download); }
        bool isCanceled() const override { return false; }
        float furthest = 0.f;
    } progress;
    struct Case
    {
        char const* name;
        std::function<bool()> call; // true when the helper reported a failure
    } const cases[] = {
        {"get with progress", [&] { return !http::get(scripted_->url("/stall/1024"), &progress)->isOk(); }},
        {"get with headers", [&] { return !http::get(scripted_->url("/stall/1024"), http::Headers{})->isOk(); }},
        {"post", [&] { return !http::post(nginx_->url("/scripted/stall/1024"), "a=1")->isOk(); }},
        {"loadDataFromUrl",
         [&] {
             try {
                 core::network::loadDataFromUrl(QString::fromStdString(scripted_->url("/stall/1024")));
             } catch (std::runtime_error const& e) {
                 return std::string(e.what()) == "Connection error";
             }
             return false;
         }},
    };
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        // All at once, to keep the test short.
        std::vector<std::future<std::pair<bool, Clock::duration>>> runs;
        for (Case const& c : cases) {
            runs.push_back(std::async(std::launch::async, [&c] {
                auto const start = Clock::now();
                bool const failed = c.call();
                return std::make_pair(failed, Clock::now() - start);
            }));
        }
        for (size_t i = 0; i < runs.size(); ++i) {
            auto const [failed, took] = runs[i].get();
            auto const ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
            EXPECT_TRUE(failed) << cases[i].name;
            EXPECT_GE(ms, 3000) << cases[i].name;
            EXPECT_LT(ms, 4500) << cases[i].name;
        }
    });
    // The 1024 bytes were seen by the helper's own progress callback, which the watch calls on.
    EXPECT_GT(progress.furthest, 0.f);
    EXPECT_LT(progress.furthest, 0.01f);
    // It is logged as the time-out it is.
    EXPECT_EQ(test_support::countText(records, "Curl error: 28"), 1u);
}

// nginx sends the body in bursts about a second apart, taking longer in all than the stall limit: the limit is on
// the time without bytes, not on the transfer.
TEST_F(HttpLimitsTest, ASlowButMovingBodyIsNotCut)
{
    http_test::ShortTimeouts const timeouts(2000ms, 2000ms);
    struct Case
    {
        char const* name;
        std::function<std::vector<char>()> call;
    } const cases[] = {
        {"get", [] { return http::get(nginx_->url("/trickle.bin"), nullptr)->body(); }},
        {"loadDataFromUrl",
         [] { return core::network::loadDataFromUrl(QString::fromStdString(nginx_->url("/trickle.bin"))); }},
    };
    std::vector<std::future<std::pair<std::vector<char>, Clock::duration>>> runs;
    for (Case const& c : cases) {
        runs.push_back(std::async(std::launch::async, [&c] {
            auto const start = Clock::now();
            std::vector<char> body = c.call();
            return std::make_pair(std::move(body), Clock::now() - start);
        }));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        auto const [body, took] = runs[i].get();
        EXPECT_EQ(body, std::vector<char>(4500, 'r')) << cases[i].name;
        EXPECT_GT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2500)
            << cases[i].name << ": the body came faster than the test assumes";
    }
}

// Peak memory, each case in a child process of its own so that no earlier peak hides it.

// How much the peak resident size grows, in MiB, while `what` runs.
template <typename F> double peakGrowthMiB(F const& what)
{
    test_support::resetPeakResident();
    long long const before = test_support::peakResidentKiB();
    what();
    long long const after = test_support::peakResidentKiB();
    EXPECT_GT(before, 0);
    return double(after - before) / 1024.0;
}

char const kMemoryHelperVariable[] = "VZ_TEST_MEMORY_HELPER";

std::string environmentText(char const* name)
{
    char const* value = std::getenv(name);
    return value ? value : "";
}

TEST(HttpMemoryTest, AnEndlessBodyPeaksNearTheDefaultLimit)
{
    for (char const* helper : {"get", "loadDataFromUrl"})
        test_support::runChild("HttpMemoryChild.DISABLED_EndlessBody",
                               test_support::ChildEnvironment{{kMemoryHelperVariable, helper}});
}

TEST(HttpMemoryChild, DISABLED_EndlessBody)
{
    test_support::ScriptedHttpServer scripted;
    std::string const helper = environmentText(kMemoryHelperVariable);
    double const limitMiB = double(core::network::kMaxBodyBytes) / double(kMiB);
    double const growth = peakGrowthMiB([&] {
        if (helper == "get") {
            EXPECT_FALSE(http::get(scripted.url("/endless"), nullptr)->isOk());
        } else {
            EXPECT_THROW(core::network::loadDataFromUrl(QString::fromStdString(scripted.url("/endless"))),
                         std::runtime_error);
        }
    });
    // The body grew to the limit before it was refused, and no further than a vector's growth allows.
    EXPECT_GT(growth, limitMiB / 2) << helper;
    EXPECT_LT(growth, 2.5 * limitMiB) << helper;
}

// The announced length is taken at once and the body moves into the answer, so the peak grows by about the body's
// size. (A body without a length grows by doubling, which leaves the peak anywhere up to twice its size: too
// loose a bound to tell a copy from the allocator's ways.)
TEST(HttpMemoryTest, AWholeBodyIsHeldOnce)
{
    test_support::runChild("HttpMemoryChild.DISABLED_WholeBody");
}

TEST(HttpMemoryChild, DISABLED_WholeBody)
{
    test_support::ScriptedHttpServer scripted;
    std::size_t const size = 200 * kMiB;
    double const growth = peakGrowthMiB([&] {
        http::ResponsePtr const response =
            http::get(scripted.url("/sized/" + std::to_string(size)), nullptr, 256 * kMiB);
        ASSERT_TRUE(response->isOk());
        EXPECT_EQ(response->body().size(), size);
    });
    EXPECT_GT(growth, 0.9 * 200);
    EXPECT_LT(growth, 1.1 * 200 + 16);
}

} // namespace
