/*
 * One transition engine is put under load from several threads: the test's own thread starts run
 * after run and pumps the event loop until each has ended, while other threads query the engine
 * without pause. The first test has one thread that draws and one that mixes sound; the second has
 * a single reader of the running flag. An atomic done flag stops these threads, and the results
 * are checked after they are joined. As the interleaving differs from one execution to the next,
 * what the readers saw is checked against bounds and not exact values.
 */
#include "libcore/video/transition/engine.h"

#include "tests/libcore/video/transition/transition_test_helpers.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using core::video::transition::Engine;
using core::video::transition::Type;
using transition_test::blue;
using transition_test::canvasColor;
using transition_test::red;
using transition_test::solid;
using namespace std::chrono_literals;

namespace {

bool spinUntilFinished(Engine& engine, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (engine.isRunning()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The engine lives on the UI thread, where its runs start and its timer ends them; a layer's drawing on the video
// thread and the sound on the audio thread ask it how far the run is while that happens.
TEST(TransitionEngineConcurrency, OtherThreadsReadTheRunWhileTheUiThreadStartsAndEndsIt)
{
    Engine engine;
    int finishes = 0;
    QObject::connect(&engine, &Engine::finished, [&] { ++finishes; });
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> outOfRange{0};
    std::atomic<int> runningSeen{0};

    std::thread video([&] {
        QImage const incoming = solid(blue);
        QImage const outgoing = solid(red);
        // The body runs before done is looked at, so reads is above 0 even if this thread gets its
        // first turn after the last run.
        do {
            if (engine.isRunning())
                ++runningSeen;
            (void)engine.isFinished();
            (void)engine.isCutType();
            (void)engine.needBackground();
            (void)engine.needForeground();
            double const progress = engine.progress();
            if (progress < 0.0 || progress > 1.0)
                ++outOfRange;
            QImage canvas = solid(canvasColor, QSize(20, 10));
            {
                QPainter painter(&canvas);
                engine.draw(&painter, canvas.rect(), incoming, outgoing);
            }
            ++reads;
        } while (!done.load());
    });
    std::thread audio([&] {
        std::vector<float> incoming(64, 1.0f);
        std::vector<float> outgoing(64, 0.0f);
        std::vector<float> output(64, 0.0f);
        do {
            // 32 frames of two channels fill the 64 floats. With 1 coming in and 0 going out, each
            // mixed sample is the weight itself, so a value outside 0 to 1 means a bad progress.
            engine.mergeAudio(output.data(), incoming.data(), outgoing.data(), 32);
            for (float const sample : output) {
                if (sample < 0.0f || sample > 1.0f)
                    ++outOfRange;
            }
        } while (!done.load());
    });

    constexpr int runs = 30;
    bool allFinished = true;
    Type const types[] = {Type::Crossfade, Type::ThroughBlack, Type::Cut, Type::Random};
    for (int run = 0; run < runs && allFinished; ++run) {
        // Four types against durations of 0, 1 and 2 ms give twelve pairs, all covered by 30 runs;
        // run 5, for example, is ThroughBlack over 2 ms.
        engine.start(types[run % 4], std::chrono::milliseconds(run % 3));
        allFinished = spinUntilFinished(engine, 2s);
    }
    // The loops end only on this flag, so it must be set before the joins. A failed run leaves the
    // loop above instead of returning, because destroying a thread that was not joined ends the
    // program.
    done = true;
    video.join();
    audio.join();

    EXPECT_TRUE(allFinished) << "a run never ended";
    EXPECT_EQ(finishes, runs);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(outOfRange.load(), 0);
    EXPECT_TRUE(engine.isFinished());
}

// Whether a run goes on is what the other threads ask most: while its timer ends one run after the other, a
// reader sees the flag change only between whole runs.
TEST(TransitionEngineConcurrency, TheRunningFlagIsReadWhileTheTimerClearsIt)
{
    Engine engine;
    std::atomic<bool> done{false};
    std::atomic<int> changes{0};

    std::thread reader([&] {
        bool last = engine.isRunning();
        do {
            bool const now = engine.isRunning();
            if (now != last)
                ++changes;
            last = now;
        } while (!done.load());
    });

    constexpr int runs = 20;
    bool allFinished = true;
    for (int run = 0; run < runs && allFinished; ++run) {
        engine.start(Type::Crossfade, 1ms);
        allFinished = spinUntilFinished(engine, 2s);
    }
    done = true;
    reader.join();

    EXPECT_TRUE(allFinished) << "a run never ended";
    // A run sets the flag once and clears it once, which makes at most 40 changes in 20 runs. The
    // reader may miss some, so there is no lower bound.
    EXPECT_LE(changes.load(), 2 * runs);
    EXPECT_FALSE(engine.isRunning());
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
