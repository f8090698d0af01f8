/*
 * Drives one pool of band workers from one or several threads and checks that each band runs once
 * and is finished when run() returns. The first two tests count runs in plain vectors owned by the
 * calling thread. The last goes through Painter with a separate frame for each thread, so the pool
 * is all that the threads share.
 */
#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/helpers/painter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using core::video::helpers::BandPool;
using core::video::helpers::Painter;

TEST(BandPoolConcurrencyTest, EveryBandRunsOnceAndIsDoneWhenRunReturns)
{
    struct Case
    {
        int workers;
        int bands;
    };
    // The cases cover no workers, fewer bands than workers, more bands than workers, and a
    // negative worker count, with which the bands must still all run.
    for (Case const c : {Case{0, 4}, Case{1, 1}, Case{1, 5}, Case{3, 2}, Case{3, 4}, Case{3, 17}, Case{-2, 3}}) {
        BandPool pool(c.workers);
        for (int round = 0; round < 200; ++round) {
            std::vector<int> runs(std::size_t(c.bands), 0);
            // Plain ints: ThreadSanitizer reports any band that is not finished, or not published, by the return.
            pool.run(c.bands, [&](int i) { ++runs[std::size_t(i)]; });
            for (int i = 0; i < c.bands; ++i)
                ASSERT_EQ(runs[std::size_t(i)], 1) << c.workers << " workers, band " << i << ", round " << round;
        }
    }
}

TEST(BandPoolConcurrencyTest, CallersOnSeveralThreadsShareOnePool)
{
    // One caller gets the workers; the others, finding the pool busy, paint their bands themselves.
    BandPool pool(3);
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while the threads run; what is captured by
        // reference outlives them through the joins below.
        callers.emplace_back([&, t] {
            for (int round = 0; round < 300; ++round) {
                std::vector<int> runs(8, 0);
                // The caller with t = 2 expects 3 in each slot: a band run twice would leave 6, a
                // skipped one 0.
                pool.run(8, [&](int i) { runs[std::size_t(i)] += t + 1; });
                for (int value : runs)
                    wrong += value != t + 1;
            }
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(BandPoolConcurrencyTest, PaintersOnTwoThreadsOverOnePool)
{
    BandPool pool(2);
    auto paint = [&pool](QRgb colour, QImage* frame) {
        for (int round = 0; round < 10; ++round) {
            Painter painter(frame, &pool);
            painter.fillRect(QRectF(0, 0, frame->width(), frame->height()), QColor(colour));
        }
    };
    QImage first(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QImage second(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::thread other(paint, qRgb(10, 20, 30), &second);
    paint(qRgb(200, 100, 50), &first);
    other.join();
    // The two corners lie in the last and the first row, so they fall at opposite ends of the
    // frame.
    EXPECT_EQ(first.pixel(0, 1079), qRgb(200, 100, 50));
    EXPECT_EQ(first.pixel(1919, 0), qRgb(200, 100, 50));
    EXPECT_EQ(second.pixel(0, 1079), qRgb(10, 20, 30));
    EXPECT_EQ(second.pixel(1919, 0), qRgb(10, 20, 30));
}

} // namespace
