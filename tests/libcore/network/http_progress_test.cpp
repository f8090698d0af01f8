/*
 * Follows the progress callback through downloads and uploads, and checks what reaches the caller
 * when a transfer is canceled, its callback throws or the server stays silent. RecordingProgress
 * keeps the reports and can also cancel on the strength of the last one, so a single object both
 * watches and steers a transfer. The nginx behind the fixture offers a file of known length, one
 * without a length and one sent slowly. A transfer that was stopped comes back as a response that
 * is not ok, so the tests look at the response and catch nothing.
 */
#include "libcore/network/http.h"

#include "tests/libcore/network/http_test_helpers.h"
#include "tests/support/http_servers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace http = core::network::http;
using http::Headers;
using http::ResponsePtr;
using Clock = std::chrono::steady_clock;

// Records every report; cancels once `cancelAfterBytes` of the expected size are in, if given.
class RecordingProgress : public core::network::ICurlProgressCallback
{
public:
    struct Report
    {
        float download;
        float upload;
    };

    void reportProgress(float download, float upload) override { reports.push_back({download, upload}); }
    // Judges by the latest report alone, so nothing is canceled before a first report has come.
    // The check for an empty list must stay ahead of back(), which is undefined on an empty
    // vector.
    bool isCanceled() const override
    {
        return cancelWhenDownloadPasses >= 0.f && !reports.empty() &&
               reports.back().download > cancelWhenDownloadPasses;
    }

    // A fraction of the whole, not a number of bytes. Below 0 it never cancels; at 0 the first
    // report above 0 does. A download of unknown length keeps reporting 0 and so would not be
    // canceled.
    float cancelWhenDownloadPasses = -1.f;
    std::vector<Report> reports;
};

char const kProgressLocations[] = R"(
    location = /sink { proxy_pass http://127.0.0.1:@PORT@/__sink; }
    # No length announced: the body is rewritten on its way out.
    location = /unsized.txt { sub_filter 'a' 'b'; sub_filter_once off; sub_filter_types text/plain; }
    location = /slow.bin { limit_rate 512k; }
)";

class HttpProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nginx_ = std::make_unique<test_support::NginxServer>(kProgressLocations);
        std::ofstream(nginx_->root() / "sized.bin", std::ios::binary) << std::string(300000, 's');
        std::ofstream(nginx_->root() / "unsized.txt", std::ios::binary) << std::string(300000, 'a');
        // 8 MiB is 8192 KiB, which at 512 KiB a second gives the 16 seconds that the cancel test
        // counts on.
        std::ofstream(nginx_->root() / "slow.bin", std::ios::binary) << std::string(8 * 1024 * 1024, 'x');
    }

    std::unique_ptr<test_support::NginxServer> nginx_;
};

TEST_F(HttpProgressTest, ADownloadReportsFractionsUpToOneAndNoUpload)
{
    RecordingProgress progress;
    ResponsePtr const response = http::get(nginx_->url("/sized.bin"), &progress);
    ASSERT_TRUE(response->isOk());
    EXPECT_EQ(response->data().size(), 300000u);
    ASSERT_FALSE(progress.reports.empty());
    // Starting from 0 and moving up with each report, this makes the loop check that the fraction
    // never falls.
    float previous = 0.f;
    for (auto const& report : progress.reports) {
        EXPECT_GE(report.download, previous);
        EXPECT_LE(report.download, 1.f);
        EXPECT_EQ(report.upload, 0.f) << "nothing to upload: a total of 0 gives 0";
        previous = report.download;
    }
    // An exact comparison is right for floats here, since 300000 divided by 300000 is exactly 1.
    EXPECT_EQ(progress.reports.back().download, 1.f);
}

TEST_F(HttpProgressTest, AnUnknownTotalGivesZero)
{
    RecordingProgress progress;
    ResponsePtr const response = http::get(nginx_->url("/unsized.txt"), &progress);
    ASSERT_TRUE(response->isOk());
    // Every "a" turned into "b" proves that nginx did rewrite the body. Had the filter not run,
    // the file could go out with its length, and the test would no longer be about an unknown
    // total.
    ASSERT_EQ(response->text(), std::string(300000, 'b'));
    EXPECT_EQ(response->headerText().find("Content-Length"), std::string::npos) << response->headerText();
    ASSERT_FALSE(progress.reports.empty());
    for (auto const& report : progress.reports)
        EXPECT_EQ(report.download, 0.f);
}

TEST_F(HttpProgressTest, UploadsReportTheirFraction)
{
    std::string const body(600000, 'u');
    struct Case
    {
        char const* name;
        std::function<ResponsePtr(RecordingProgress*)> call;
    } const cases[] = {
        {"post", [&](RecordingProgress* p) { return http::post(nginx_->url("/sink"), body, Headers{}, p); }},
        {"put",
         [&](RecordingProgress* p) {
             return http::put(nginx_->url("/sink"), std::vector<char>(body.begin(), body.end()), Headers{}, p);
         }},
        {"postForm", [&](RecordingProgress* p) {
             return http::postForm(nginx_->url("/sink"), {{"field", body}}, {}, {}, p);
         }}};
    for (auto const& c : cases) {
        // A new recorder for each helper, so the last report is surely from this call and not from
        // the one before.
        RecordingProgress progress;
        EXPECT_TRUE(c.call(&progress)->isOk()) << c.name;
        ASSERT_FALSE(progress.reports.empty()) << c.name;
        EXPECT_EQ(progress.reports.back().upload, 1.f) << c.name;
        for (auto const& report : progress.reports)
            EXPECT_LE(report.upload, 1.f) << c.name;
    }
}

TEST_F(HttpProgressTest, CancelingStopsALargeDownloadWithoutAnAnswer)
{
    RecordingProgress progress;
    // The comparison is strict, so reports of 0 made before the body starts do not cancel. The
    // stop comes only once body bytes are in, and by then the headers have arrived, which is why
    // their status can still be checked below.
    progress.cancelWhenDownloadPasses = 0.f;
    auto const start = Clock::now();
    ResponsePtr const response = http::get(nginx_->url("/slow.bin"), &progress);
    auto const took = Clock::now() - start;

    // The whole file takes 16 s at this rate.
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_FALSE(response->isOk()) << "a cut transfer is not a good answer, though its headers said 200";
    EXPECT_EQ(http_test::lastStatusInHeader(*response), 200);
    EXPECT_LT(response->data().size(), 8u * 1024 * 1024);
}

TEST_F(HttpProgressTest, CancelingStopsAnUpload)
{
    // Asks to stop from the very first query, whatever has been reported, so the helpers that send
    // a body must fail without any progress to go by.
    class CancelAtOnce : public core::network::ICurlProgressCallback
    {
    public:
        void reportProgress(float, float) override {}
        bool isCanceled() const override { return true; }
    } cancel;
    std::string const body(100000, 'c');
    EXPECT_FALSE(http::post(nginx_->url("/sink"), body, Headers{}, &cancel)->isOk());
    EXPECT_FALSE(http::put(nginx_->url("/sink"), std::vector<char>(body.begin(), body.end()), {}, &cancel)->isOk());
    EXPECT_FALSE(http::postForm(nginx_->url("/sink"), {{"a", body}}, {}, {}, &cancel)->isOk());
}

TEST_F(HttpProgressTest, AThrowingCallbackStopsTheTransfer)
{
    // An exception must not unwind through libcurl, which is C code. It has to be caught around
    // the callback and turned into a stopped transfer; one that came out of the helper would fail
    // this test.
    class Throwing : public core::network::ICurlProgressCallback
    {
    public:
        void reportProgress(float, float) override { throw std::runtime_error("caller's fault"); }
        bool isCanceled() const override { return false; }
    } throwing;
    ResponsePtr const response = http::get(nginx_->url("/slow.bin"), &throwing);
    EXPECT_FALSE(response->isOk());
}

// The silent peer accepts and never answers: only the time-outs end these.
TEST(HttpTimeoutTest, ASilentServerEndsInNoAnswerWithinTheStallTime)
{
    test_support::SilentServer silent;
    http_test::ShortTimeouts shortTimeouts(std::chrono::milliseconds(1000), std::chrono::milliseconds(1000));
    std::string const url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
    struct Case
    {
        char const* name;
        // Selects only the upper time bound: 8 seconds with a body, 4 without.
        bool sendsBody;
        std::function<ResponsePtr()> call;
    } const cases[] = {
        {"get with progress", false, [&] { return http::get(url, nullptr); }},
        {"get with headers", false, [&] { return http::get(url, Headers{}); }},
        {"post", true, [&] { return http::post(url, "a=1"); }},
    };
    for (auto const& c : cases) {
        auto const start = Clock::now();
        ResponsePtr const response = c.call();
        auto const took = Clock::now() - start;
        EXPECT_FALSE(response->isOk()) << c.name;
        // No headers at all sets a silent server apart from a transfer cut midway, such as the
        // canceled download above, which still has its 200.
        EXPECT_TRUE(response->headerData().empty()) << c.name;
        // The lower bound shows that the time-out ended the call and not, say, a refused
        // connection, which would return at once. It lies 100 ms under the one second set, to
        // allow for coarse timers.
        EXPECT_GE(took, std::chrono::milliseconds(900)) << c.name;
        // libcurl measures the speed over its last five seconds, so the bytes a request sent at its start hold
        // the stall off for a few seconds more.
        EXPECT_LT(took, std::chrono::seconds(c.sendsBody ? 8 : 4)) << c.name;
    }
}

} // namespace
