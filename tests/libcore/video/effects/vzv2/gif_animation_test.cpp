#include "libcore/video/effects/vzv2/objects/gif_animation.h"

#include "tests/libcore/video/effects/vzv2/animation_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

using core::video::effects::vzv2::GIFAnimation;

namespace gif_animation_test {

using animation_fixtures::animationBytes;
using animation_fixtures::frameIndex;
using animation_fixtures::inWindow;

QSize const square(40, 40);

TEST(GIFAnimation, SingleFrameIsAlwaysThatFrame)
{
    GIFAnimation animation(animationBytes(1, 10), true);
    for (int i = 0; i < 4; ++i) {
        QImage const frame = animation.currentFrame(square);
        ASSERT_EQ(frame.size(), square);
        EXPECT_EQ(frameIndex(frame, 1), 0);
        QThread::msleep(60);
    }
}

// Three frames of 100 ms: at 350 ms a non-repeating animation stands on its last frame, a repeating one on the
// first frame of its second cycle.
TEST(GIFAnimation, FollowsTheDelaysOfItsFrames)
{
    QByteArray const bytes = animationBytes(3, 10);
    for (bool const repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "repeat" : "once");
        GIFAnimation animation(bytes, repeat);
        int shown = -2;
        ASSERT_TRUE(inWindow(
            [&] {
                animation.restart();
                EXPECT_EQ(frameIndex(animation.currentFrame(square), 3), 0);
            },
            [&] { shown = frameIndex(animation.currentFrame(square), 3); }, 350, 310, 390));
        EXPECT_EQ(shown, repeat ? 0 : 2);
        if (!repeat) {
            QThread::msleep(250);
            EXPECT_EQ(frameIndex(animation.currentFrame(square), 3), 2) << "stays on its last frame";
            animation.restart();
            EXPECT_EQ(frameIndex(animation.currentFrame(square), 3), 0) << "starts again after restart";
        }
    }
}

TEST(GIFAnimation, WebPAnimationsAreDecodedAndTimedToo)
{
    GIFAnimation animation(animationBytes(3, 10, "webp"), false);
    int shown = -2;
    // Restarted in each attempt: the clock runs from the construction, which a busy machine can make late.
    ASSERT_TRUE(inWindow(
        [&] {
            animation.restart();
            EXPECT_EQ(frameIndex(animation.currentFrame(square), 3), 0);
        },
        [&] { shown = frameIndex(animation.currentFrame(square), 3); }, 150, 110, 190));
    EXPECT_EQ(shown, 1);
}

TEST(GIFAnimation, FramesKeepTheirProportionsAndCachedOnesTolerateTwoPixels)
{
    GIFAnimation animation(animationBytes(2, 100, "gif", 64), true);
    EXPECT_EQ(animation.currentFrame(QSize(200, 100)).size(), QSize(100, 100));
    EXPECT_EQ(animation.currentFrame(QSize(100, 300)).size(), QSize(100, 100));
    QImage const made = animation.currentFrame(QSize(200, 200));
    EXPECT_EQ(made.size(), QSize(200, 200));
    test_support::keepPicture(made, "gif_animation_frame_200");
    EXPECT_EQ(animation.currentFrame(QSize(201, 201)).size(), QSize(200, 200)) << "kept frame reused";
    EXPECT_EQ(animation.currentFrame(QSize(202, 198)).size(), QSize(200, 200));
    EXPECT_EQ(animation.currentFrame(QSize(204, 204)).size(), QSize(204, 204)) << "beyond 2 pixels: scaled anew";
}

// 60 frames are kept, 61 are not: the long one warns once and scales to the exact size on every request.
TEST(GIFAnimation, LongAnimationsAreNotCached)
{
    struct Case
    {
        int frames;
        bool cached;
    };
    for (auto const& [frames, cached] : {Case{60, true}, Case{61, false}}) {
        SCOPED_TRACE(frames);
        GIFAnimation animation(animation_fixtures::numberedGifBytes(frames), true);
        QSize kept; // of a picture 16 times as wide as high
        auto const records = test_support::recordsLoggedBy([&] {
            animation.currentFrame(QSize(100, 100));
            kept = animation.currentFrame(QSize(101, 101)).size();
            animation.restart();
            animation.currentFrame(QSize(100, 100));
        });
        std::string const warning = "GIF is too big to cache, frame count: " + std::to_string(frames);
        EXPECT_EQ(test_support::countText(records, warning), cached ? 0u : 1u);
        EXPECT_EQ(kept.width(), cached ? 100 : 101);
    }
}

TEST(GIFAnimation, BytesThatDoNotDecodeGiveNullFrames)
{
    QByteArray const gif = animationBytes(3, 10);
    for (QByteArray const& bytes : {QByteArray(), QByteArray("GIF89a not really"), QByteArray(4096, '\x7f'),
                                    gif.left(gif.size() / 2), gif.left(13)}) {
        GIFAnimation animation(bytes, true);
        for (int i = 0; i < 3; ++i) {
            QImage const frame = animation.currentFrame(square);
            if (!frame.isNull()) {
                EXPECT_LE(frame.width(), square.width());
            }
            animation.restart();
        }
    }
    GIFAnimation empty(QByteArray(), false);
    EXPECT_TRUE(empty.currentFrame(square).isNull());
}

// Whatever the file says of looping and whether the frames are kept, a repeating animation goes on from its last
// frame to its first, one that does not repeat stays on its last, and a restart from any frame shows the first.
TEST(GIFAnimation, RepeatsAndRestartsFromTheFirstFrame)
{
    using animation_fixtures::frameNumber;
    QSize const own(64, 4);
    for (int const frames : {61, 5}) {
        for (int const loop : {0, -1}) {
            SCOPED_TRACE(std::to_string(frames) + " frames, loop " + std::to_string(loop));
            // 20 ms a frame.
            QByteArray const bytes = animation_fixtures::numberedGifBytes(frames, 50, loop);
            int const cycleMs = frames * 20;

            GIFAnimation repeating(bytes, true);
            EXPECT_EQ(frameNumber(repeating.currentFrame(own)), 0);
            QElapsedTimer timer;
            timer.start();
            std::vector<int> seen;
            while (timer.elapsed() < cycleMs * 3 / 2 + 100) {
                seen.push_back(frameNumber(repeating.currentFrame(own)));
                QThread::msleep(7);
            }
            EXPECT_EQ(std::count(seen.begin(), seen.end(), -1), 0);
            bool wrapped = false;
            for (std::size_t i = 1; i < seen.size(); ++i)
                wrapped = wrapped || seen[i] < seen[i - 1];
            EXPECT_TRUE(wrapped);
            repeating.restart();
            EXPECT_EQ(frameNumber(repeating.currentFrame(own)), 0) << "restarted mid-way";
            QThread::msleep(70);
            EXPECT_GT(frameNumber(repeating.currentFrame(own)), 0) << "and playing on";

            GIFAnimation once(bytes, false);
            EXPECT_EQ(frameNumber(once.currentFrame(own)), 0);
            QThread::msleep(cycleMs + 100);
            EXPECT_EQ(frameNumber(once.currentFrame(own)), frames - 1);
            once.restart();
            EXPECT_EQ(frameNumber(once.currentFrame(own)), 0);
            QThread::msleep(70);
            EXPECT_GT(frameNumber(once.currentFrame(own)), 0);
        }
    }
}

// Frames whose delays are all zero must not keep the video thread stepping for ever.
TEST(GIFAnimation, ZeroDelaysReturn)
{
    GIFAnimation animation(animationBytes(3, 0), true);
    animation.currentFrame(square);
    QThread::msleep(50);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(animation.currentFrame(square).isNull());
}

} // namespace gif_animation_test
