/*
 * Runs eight rounds of random requests against real picture files, each round with a new dispenser
 * on the same files. Slots on the kept futures count the answers and check their sizes, while
 * cache removals and event turns are mixed in. Odd rounds destroy the dispenser with answers
 * possibly still due, and the count must then stand still.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/thumbnail_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <random>

VZ_USE_TEST_MAIN(gui_application);

namespace effect_thumbnails {

using ui::tools::effects::ThumbnailDispenser;
using ui::tools::effects::ThumbnailFuture;

// The interface thread asks, lets go, removes and tears down while the pool decodes real files: every answer is
// whole, none comes after its dispenser is gone, and the cache is never used by two threads at once.
TEST(ThumbnailDispenserConcurrency, RequestsRemovalsAndTeardownsWhileThePoolDecodes)
{
    ThumbnailFiles files;
    int const effects = 12;
    for (int i = 0; i < effects; ++i)
        files.addPicture(hashOf(i), QStringLiteral("%1.%2").arg(i).arg(i % 2 ? "png" : "jpg"),
                         drawnPicture({320, 240}, QColor::fromHsv(i * 30, 200, 200)));
    struct Box
    {
        QSize size;
        Qt::AspectRatioMode mode;
        QSize expected;
    };
    // The files are 320 by 240. Fitted into 130 by 80 the height decides: 80 * 320 / 240 gives
    // 106. Filling 24 by 24 keeps the height and widens to 32.
    Box const boxes[] = {{{130, 80}, Qt::KeepAspectRatio, {106, 80}},
                         {{24, 24}, Qt::KeepAspectRatioByExpanding, {32, 24}},
                         {{64, 64}, Qt::IgnoreAspectRatio, {64, 64}}};
    // A fixed seed repeats the same choices in each run; only the thread timing differs.
    std::minstd_rand random(87);

    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        auto dispenser = std::make_unique<ThumbnailDispenser>(files.reader());
        bool const tearDownEarly = round % 2 == 1;
        std::vector<std::pair<std::shared_ptr<ThumbnailFuture>, QSize>> kept;
        int delivered = 0;
        int wrong = 0;
        int chained = 0;
        for (int i = 0; i < 150; ++i) {
            Box const& box = boxes[random() % 3];
            auto future = dispenser->request(hashOf(int(random() % effects)), box.size, box.mode);
            if (random() % 3 == 0)
                continue; // the tile went before its picture came
            QSize const expected = box.expected;
            // The slot holds the bare pointer: a shared one stored in the future's own connection
            // would keep that future alive.
            QObject::connect(future.get(), &ThumbnailFuture::finished, [&, future = future.get(), expected] {
                ++delivered;
                if (future->result().size() != expected)
                    ++wrong;
                // A view that asks for more as a picture arrives.
                if (dispenser && chained < 10) {
                    // Counted before the request, so the hashes run from 1 to 10, all within the
                    // 12 effects. The returned future is dropped at once.
                    ++chained;
                    dispenser->request(hashOf(chained), {16, 16}, Qt::KeepAspectRatio);
                }
            });
            kept.emplace_back(std::move(future), expected);
            if (i % 10 == 0)
                dispenser->removeFromCache(hashOf(int(random() % effects)));
            if (i % 4 == 0)
                QCoreApplication::processEvents();
        }
        QElapsedTimer clock;
        clock.start();
        // Half the kept answers are enough in an odd round, so the rest may be queued or loading
        // at the reset.
        int const wanted = tearDownEarly ? int(kept.size()) / 2 : int(kept.size());
        while (delivered < wanted && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_GE(delivered, wanted);
        dispenser.reset();
        int const deliveredAtTeardown = delivered;
        // kept still holds the futures here, so a late answer would be counted once the pool is
        // done and its events are processed.
        QThreadPool::globalInstance()->waitForDone(20000);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(delivered, deliveredAtTeardown) << "nothing arrives after the dispenser went";
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace effect_thumbnails
