/*
 * Three threads send GET requests to a local nginx while two others keep switching the
 * process-wide proxy between a working one and none. The requesters have a fixed amount of work
 * and the setters loop until a shared flag is raised, so the proxy changes for as long as requests
 * run. The threads count what goes wrong in atomics, and the main thread checks the counts after
 * the joins.
 */
#include "libcore/misc/curl_helpers.h"

#include "tests/support/http_servers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The web-video configuration is asked from several threads while the proxy changes: the requests read the
// proxy text that setProxy writes.
TEST(CurlHelpersConcurrency, RequestsRunWhileTheProxyChanges)
{
    ASSERT_EQ(curl::globalInit(), 0);
    test_support::NginxServer nginx("");
    std::ofstream(nginx.root() / "x.txt") << "x";
    test_support::TinyProxy proxy("alice", "s3cret");
    std::string const proxyPort = std::to_string(proxy.port());

    // Each request writes its trace; keep the test's own output readable.
    int const saved = dup(2);
    int const devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 2);

    std::atomic<bool> stop{false};
    std::atomic<int> wrongAnswers{0};
    std::atomic<int> failures{0};
    std::atomic<int> badTexts{0};

    std::vector<std::thread> setters;
    for (int t = 0; t < 2; ++t) {
        setters.emplace_back([&, t] {
            // Either the working proxy or none: both let a request through.
            for (int i = 0; !stop; ++i) {
                // The thread number shifts the phase: on its first pass thread 0 clears the proxy
                // and thread 1 sets it.
                if ((i + t) % 2)
                    curl::setProxy("127.0.0.1", proxyPort.c_str(), "alice", "s3cret");
                else
                    curl::setProxy(nullptr, nullptr, nullptr, nullptr);
                std::string const text = curl::proxyText();
                // The other setter may have written in between, so both texts are accepted here;
                // anything else would be a torn one.
                if (!text.empty() && text != "alice:s3cret@127.0.0.1:" + proxyPort)
                    ++badTexts;
                std::this_thread::yield();
            }
        });
    }
    std::vector<std::thread> requesters;
    for (int t = 0; t < 3; ++t) {
        requesters.emplace_back([&] {
            for (int i = 0; i < 15; ++i) {
                try {
                    auto const body = curl::loadDataFromUrl(nginx.url("/x.txt"));
                    if (std::string(body.begin(), body.end()) != "x")
                        ++wrongAnswers;
                } catch (...) {
                    ++failures;
                }
            }
        });
    }
    for (auto& r : requesters)
        r.join();
    // Raised after the requesters are joined; the setters' loops have no other end.
    stop = true;
    for (auto& s : setters)
        s.join();

    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(devNull);

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(wrongAnswers, 0);
    EXPECT_EQ(badTexts, 0);
    // Three threads of 15 requests make 45 lines, whether they came directly or through the proxy.
    EXPECT_EQ(nginx.accessLog(45).size(), 45u);
    curl::setProxy(nullptr, nullptr, nullptr, nullptr);
    curl::globalDeinit();
}

} // namespace
