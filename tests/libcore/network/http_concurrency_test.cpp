/*
 * Runs the HTTP helpers and the first use of the built-in root certificates from several threads,
 * to show that calls neither fail nor disturb one another. Workers wait at a shared StartLine
 * until the last of them has come, then all go on together. What they find goes into a slot of
 * their own or an atomic counter, and the main thread checks it after joining them.
 */
#include "libcore/network/http.h"

#include "libcore/network/root_certificates.h"
#include "tests/libcore/network/http_test_helpers.h"
#include "tests/support/http_servers.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace http = core::network::http;
namespace roots = core::network::root_certificates;

// Lets every thread go at once, so the first uses really meet.
class StartLine
{
public:
    // The count must match the number of threads that will arrive. With fewer, the rest wait for
    // good; one more would take the count to -1, which the wait never accepts, so an object serves
    // for one start.
    explicit StartLine(int count) : waiting_(count) {}
    void arriveAndWait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Counting and going to sleep happen under one lock, so the wake-up cannot fall between
        // them. With 8 threads, seven bring the count down to 1 and sleep, and the eighth reaches
        // 0 and wakes them.
        if (--waiting_ == 0)
            go_.notify_all();
        else
            go_.wait(lock, [this] { return waiting_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable go_;
    int waiting_;
};

class CountingProgress : public core::network::ICurlProgressCallback
{
public:
    void reportProgress(float, float) override { ++reports; }
    bool isCanceled() const override { return false; }
    int reports = 0;
};

// Gives the HTTP status, 0 when the transfer failed and -1 when there was no handle, so comparing
// with 200 covers every failure.
long tlsGet(std::string const& url, std::string const& caFile)
{
    CURL* curl = static_cast<CURL*>(core::network::curl_easy_init_ex());
    if (!curl)
        return -1;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    // Reporting the full size tells libcurl the bytes were taken; a smaller number would abort the
    // transfer. The plus sign makes the lambda a plain function pointer, which the variadic call
    // needs.
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return status;
}

// Before anything else of the program has touched them.
TEST(HttpConcurrencyTest, TheRootsAreParsedOnceWhoeverAsksFirst)
{
    int const threads = 8;
    StartLine start(threads);
    // Sized before the threads start, so each writes its own element without a lock and nothing is
    // reallocated.
    std::vector<roots::CertificateSet const*> seen(threads, nullptr);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            start.arriveAndWait();
            seen[t] = &roots::builtIn();
        });
    }
    for (auto& worker : workers)
        worker.join();
    for (auto const* set : seen)
        EXPECT_EQ(set, seen[0]);
    EXPECT_EQ(seen[0]->size(), roots::kBuiltInPemCount);
}

// The helpers on several threads at once: each call has its own handle, the parsed roots are shared.
TEST(HttpConcurrencyTest, HelpersRunOnManyThreadsAtOnce)
{
    test_support::NginxServer nginx(R"(
        location = /hello { return 200 "hello"; }
        location = /sink { proxy_pass http://127.0.0.1:@PORT@/__sink; }
    )",
                                    true);
    std::ofstream(nginx.root() / "data.bin", std::ios::binary) << std::string(200000, 'd');

    int const threads = 6;
    int const rounds = 4;
    StartLine start(threads);
    std::atomic<int> good{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            start.arriveAndWait();
            for (int r = 0; r < rounds; ++r) {
                bool ok = false;
                // Each thread meets all four kinds in its four rounds, in shifted order: thread 5
                // runs cases 1, 2, 3, 0.
                switch ((t + r) % 4) {
                case 0: {
                    CountingProgress progress;
                    auto const response = http::get(nginx.url("/data.bin"), &progress);
                    ok = response->isOk() && response->data().size() == 200000 && progress.reports > 0;
                    break;
                }
                case 1:
                    ok = http::post(nginx.url("/sink"), "thread=" + std::to_string(t), {}, nullptr)->text() == "sunk";
                    break;
                case 2:
                    ok = tlsGet(nginx.tlsUrl("/hello"), nginx.caFile()) == 200;
                    break;
                case 3:
                    ok = http::put(nginx.url("/sink"), std::vector<char>(1000, 'p'), {}, nullptr)->isOk();
                    break;
                }
                if (ok)
                    ++good;
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(good.load(), threads * rounds);
    // One entry for each of the 24 calls, so a request sent twice would show here.
    EXPECT_EQ(nginx.accessLog(threads * rounds).size(), static_cast<size_t>(threads * rounds));
}

} // namespace
