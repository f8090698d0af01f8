#include "libcore/video/chromakey/yuv_ellipsoid/analyzer.h"

#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

// The analyzer's threads: requests from the test's threads, fits on the pool, completions on the analyzer's own
// thread.
namespace analyzer_threads_test {

using core::video::chromakey::yuv_ellipsoid::Analyzer;
using core::video::chromakey::yuv_ellipsoid::EllipsoidDesc;

QImage filledThreadsFrame(int width, int height, QRgb color)
{
    QImage frame(width, height, QImage::Format_ARGB32);
    frame.fill(QColor::fromRgba(color));
    return frame;
}

TEST(YuvEllipsoidAnalyzerThreads, ThreeQuickRequestsRunTheFirstAndTheLastWithTwoSignals)
{
    Analyzer analyzer;
    QSignalSpy spy(&analyzer, &Analyzer::lastResultUpdated);
    // The first starts at once; the second waits and is replaced by the third before the first's completion is
    // handled (that needs this thread's event loop).
    analyzer.analyzeFrame(filledThreadsFrame(640, 360, 0xff00ff00));
    analyzer.fitEllipsoidAnalyze({0xffff0000});
    analyzer.fitEllipsoidAnalyze({0xff0000ff});

    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return spy.count() >= 1; }));
    bool fromAutosetup = false;
    if (spy.count() == 1) {
        // While the third runs, the first's result is what a listener reads.
        EXPECT_EQ(analyzer.lastResult(&fromAutosetup), (EllipsoidDesc{149, 44, 22, 1, 1, 1}));
    }
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return spy.count() >= 2; }));
    // Nothing more comes.
    test_support::eventuallyRunningEvents([] { return false; }, 300);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(analyzer.lastResult(&fromAutosetup), (EllipsoidDesc{29, 255, 108, 1, 1, 1}));
    EXPECT_FALSE(fromAutosetup);
}

TEST(YuvEllipsoidAnalyzerThreads, RequestsFromOtherThreadsAreFittedOnTheAnalyzersThread)
{
    Analyzer analyzer;
    QSignalSpy spy(&analyzer, &Analyzer::lastResultUpdated);
    std::atomic<bool> wrongThread{false};
    std::atomic<bool> unexpectedResult{false};
    QObject::connect(&analyzer, &Analyzer::lastResultUpdated, &analyzer, [&] {
        if (QThread::currentThread() != analyzer.thread())
            wrongThread = true;
    });

    QImage const green = filledThreadsFrame(96, 54, 0xff00ff00);
    std::vector<std::thread> threads;
    std::atomic<int> reads{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                if ((i + t) % 2)
                    analyzer.analyzeFrame(green);
                else
                    analyzer.fitEllipsoidAnalyze({0xff00ff00});
                bool flag = false;
                EllipsoidDesc const desc = analyzer.lastResult(&flag);
                // Only the two results ever exist.
                if (desc != EllipsoidDesc() && desc != EllipsoidDesc{149, 44, 22, 1, 1, 1})
                    unexpectedResult = true;
                ++reads;
            }
        });
    }
    // The requests queued from the threads start on this thread's event loop.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return reads.load() == 80; }));
    for (std::thread& thread : threads)
        thread.join();
    int seen = 0;
    // Once quiet, no fit is running or waiting: the count stops growing.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        int const now = spy.count();
        bool const still = now > 0 && now == seen;
        seen = now;
        return still;
    }));
    EXPECT_GE(spy.count(), 1);
    EXPECT_LE(spy.count(), 80);
    EXPECT_FALSE(wrongThread);
    EXPECT_FALSE(unexpectedResult);
    EXPECT_EQ(analyzer.lastResult(nullptr), (EllipsoidDesc{149, 44, 22, 1, 1, 1}));
}

TEST(YuvEllipsoidAnalyzerThreads, DestroyedWhileAFitRunsDropsTheResult)
{
    for (int round = 0; round < 5; ++round) {
        auto analyzer = std::make_unique<Analyzer>();
        analyzer->analyzeFrame(filledThreadsFrame(1280, 720, 0xff00ff00));
        analyzer->fitEllipsoidAnalyze({0xff00ff00, 0xffff0000});
        analyzer.reset();
    }
    // The fits finish on the pool with their own copies; nothing is left to call back.
    QThreadPool::globalInstance()->waitForDone(10000);
    test_support::eventuallyRunningEvents([] { return false; }, 100);
}

TEST(YuvEllipsoidAnalyzerThreads, AFrameOverAReusedBufferIsFittedAsItWasWhenQueued)
{
    // A frame pool's picture: the buffer is the pool's, and the next frame overwrites it at once.
    int const width = 640, height = 360;
    std::vector<QRgb> buffer(std::size_t(width * height), qRgb(0, 255, 0));
    Analyzer analyzer;
    QSignalSpy spy(&analyzer, &Analyzer::lastResultUpdated);
    analyzer.analyzeFrame(
        QImage(reinterpret_cast<uchar*>(buffer.data()), width, height, width * 4, QImage::Format_ARGB32));
    std::fill(buffer.begin(), buffer.end(), qRgb(128, 128, 128));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return spy.count() == 1; }));
    EXPECT_EQ(analyzer.lastResult(nullptr), (EllipsoidDesc{149, 44, 22, 1, 1, 1}));
}

} // namespace analyzer_threads_test
