/*
 * Tests a source pool under use from several threads and from inside its own signals. One test
 * runs the pool on a thread with an event loop and lets its signal handlers draw, read sound and
 * set the next source; atomics and a guarded flag carry the outcome to the test thread. The other
 * keeps the pool on the test thread and switches sources while a video thread draws and a mixer
 * thread reads sound. Plain colours and constant levels stand for the sources, so a wrong pixel or
 * sample is enough to tell a wrong result.
 */
#include "libcore/video/source/pool.h"

#include "libcore/video/layer_transform.h"
#include "libcore/video/transition/transition.h"
#include "libcore/video/transition/type.h"

#include "tests/libcore/video/source/pool_test_support.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using core::media::ImageSample;
using core::video::LayerTransform;
using core::video::source::Pool;
using TransitionType = core::video::transition::Type;
using pool_test::tone;
using namespace std::chrono_literals;

namespace {

QColor const threadRed(210, 40, 40);
QColor const threadBlue(30, 60, 200);
QColor const threadGreen(40, 170, 70);
QColor const threadCanvas(80, 80, 80);
// Leaves a border of 4 pixels on each side of the 32 x 20 canvas: 4 + 24 = 28 across and 4 + 12 =
// 16 down.
QRectF const threadLayer(4, 4, 24, 12);

// Compares exactly, without tolerance. That works because the colours used here are opaque, so
// premultiplied storage does not alter them.
bool filledWith(ImageSample const& sample, QRect const& rect, QColor const& color)
{
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <=: for
    // threadLayer the rows run from 4 to 15.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (sample.image().pixel(x, y) != color.rgba())
                return false;
    return true;
}

} // namespace

// The pool lives on a thread of its own, so that a receiver that locks it up cannot take the test thread along: the
// test thread waits for it with a time limit, and a pool that deadlocks ends the whole program with a failure
// rather than leave ctest waiting for it.
TEST(SourcePoolThreads, ReceiversOfTheSignalsMayCallBackIntoThePool)
{
    source_test::TestCore core;
    std::atomic<int> starts{0};
    std::atomic<int> finishes{0};
    std::atomic<bool> lastFrameRight{false};
    std::atomic<bool> soundRight{true};
    std::atomic<bool> reachedLast{false};
    std::mutex mutex;
    std::condition_variable condition;
    // Not atomic: it is written and read only under the mutex, together with the condition.
    bool done = false;

    // A QThread, for the transition's timer.
    std::unique_ptr<QThread> owner(QThread::create([&] {
        {
            // The inner block destroys the pool on its own thread before done is set, so a
            // destructor that hangs also counts as a stuck pool.
            Pool pool(&core);
            pool.transition().setType(TransitionType::Crossfade);
            pool.transition().setDuration(30ms);
            auto const a = tone(&core, threadRed, 0.5f);
            auto const b = tone(&core, threadBlue, 0.5f);
            auto const c = tone(&core, threadGreen, 0.5f);
            // Uses the pool the way a video and a mixer thread would: one draw, then 16 stereo
            // frames, which fill the 32 floats.
            auto const drawAndListen = [&pool] {
                auto target = pool_test::canvas(QSize(32, 20), threadCanvas);
                pool.draw(target, threadLayer, LayerTransform(), nullptr);
                std::vector<float> sound(32, 0.0f);
                pool.readAudio(sound.data(), 16);
                return std::make_pair(target, sound);
            };
            // A direct connection runs the handler inside the emit, so a lock that the pool still
            // held there would meet the calls below.
            QObject::connect(
                &pool, &Pool::transitionStarted, &pool,
                [&] {
                    drawAndListen();
                    // The second source, set while the first change runs.
                    if (++starts == 1)
                        pool.setSource(b);
                },
                Qt::DirectConnection);
            QObject::connect(
                &pool, &Pool::transitionFinished, &pool,
                [&] {
                    ++finishes;
                    auto const [target, sound] = drawAndListen();
                    // All three sources play 0.5, so the level is the same whichever of them
                    // sounds by now.
                    for (float v : sound)
                        if (v != 0.5f)
                            soundRight = false;
                    (void)pool.hasAudio();
                    // The end of a to b sets off b to c, and the end of b to c is what the loop
                    // below waits for.
                    if (pool.source() == b) {
                        pool.setSource(c);
                    } else if (pool.source() == c) {
                        lastFrameRight = filledWith(*target, threadLayer.toRect(), threadGreen);
                        reachedLast = true;
                    }
                },
                Qt::DirectConnection);
            pool.setSource(a);
            pool_test::spinUntil([&] { return reachedLast.load(); }, 10s);
        }
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        condition.notify_all();
    }));
    owner->start();

    bool finishedInTime = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        finishedInTime = condition.wait_for(lock, 5s, [&] { return done; });
    }
    if (!finishedInTime) {
        std::fprintf(stderr, "Timed out waiting for the pool's thread: it is stuck.\n");
        std::fflush(stderr);
        // Returning instead would destroy locals that the stuck thread still refers to; _Exit
        // leaves without running destructors.
        std::_Exit(1);
    }
    // done is set shortly before the thread's function returns, and a QThread must have finished
    // before it is deleted.
    owner->wait();
    EXPECT_TRUE(reachedLast.load());
    EXPECT_EQ(starts.load(), 3) << "nothing to a, a to b, b to c";
    // One fewer than the starts: b is set while the change to a still runs, so that change never
    // reports its end.
    EXPECT_EQ(finishes.load(), 2);
    EXPECT_TRUE(lastFrameRight.load());
    EXPECT_TRUE(soundRight.load());
}

// Drawing on a video thread and sound on a mixer thread while the UI thread keeps switching sources: every buffer
// of sound is a mix of the sources' levels, and nothing races.
TEST(SourcePoolThreads, DrawingAndSoundRunBesideSwitching)
{
    source_test::TestCore core;
    Pool pool(&core);
    int finished = 0;
    QSharedPointer<core::video::source::Source> last;
    bool reachedLast = false;
    // finished, last and reachedLast are plain variables shared with this handler, so the signal
    // has to arrive on the test thread.
    QObject::connect(&pool, &Pool::transitionFinished, [&] {
        ++finished;
        reachedLast = pool.source() == last;
    });
    pool.transition().setDuration(0ms);
    pool.setSource(tone(&core, threadRed, 0.2f));
    // The red source must be in place before the mixer starts, or silence would count as bad
    // sound.
    ASSERT_TRUE(pool_test::spinUntil([&] { return finished == 1; }));

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::atomic<int> badSound{0};
    std::thread video([&] {
        auto target = pool_test::canvas(QSize(32, 20), threadCanvas);
        while (!stop) {
            pool.draw(target, threadLayer, LayerTransform(), nullptr);
            ++frames;
        }
    });
    std::thread mixer([&] {
        std::vector<float> sound(256);
        while (!stop) {
            pool.readAudio(sound.data(), 128);
            // A mix of levels from 0.2 to 0.8 cannot leave that range; the 1e-5 allows for float
            // rounding.
            for (float v : sound)
                if (v < 0.2f - 1e-5f || v > 0.8f + 1e-5f)
                    ++badSound;
        }
    });

    QColor const colors[] = {threadBlue, threadGreen, threadRed};
    float const levels[] = {0.8f, 0.5f, 0.2f};
    TransitionType const types[] = {TransitionType::Crossfade, TransitionType::WipeHorizontal, TransitionType::Cut,
                                    TransitionType::SplitInVertical};
    // Three sources against four types repeat after 12 rounds, so 24 rounds meet each pair twice.
    // Changes take 5, 15 or 25 ms and the pauses last 0 to 16 ms, so some switches come in the
    // middle of a change.
    for (int i = 0; i < 24; ++i) {
        pool.transition().setType(types[i % 4]);
        pool.transition().setDuration(std::chrono::milliseconds(5 + i % 3 * 10));
        last = tone(&core, colors[i % 3], levels[i % 3]);
        // Cleared before setSource, so that an end reported during that call is not wiped out.
        reachedLast = false;
        pool.setSource(last);
        pool_test::spinUntil([] { return false; }, std::chrono::milliseconds(i % 5 * 4));
    }
    // The last source set is the one shown in the end.
    bool const settled = pool_test::spinUntil([&] { return reachedLast; });
    stop = true;
    // Both threads are joined before the assertion, which returns from the test on failure:
    // destroying a joinable std::thread ends the program.
    video.join();
    mixer.join();
    ASSERT_TRUE(settled);
    EXPECT_GT(frames.load(), 0);
    EXPECT_EQ(badSound.load(), 0);

    auto target = pool_test::canvas(QSize(32, 20), threadCanvas);
    // Round 23 has 23 % 3 = 2, the index of red.
    pool.draw(target, threadLayer, LayerTransform(), nullptr);
    EXPECT_TRUE(filledWith(*target, threadLayer.toRect(), threadRed)) << "the 24th source is red";
}

VZ_USE_TEST_MAIN(core_application);
