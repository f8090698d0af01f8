/*
 * Lets three threads use one playing web-video source at the same time: one reads sound, one
 * draws, and the test's own thread pauses, plays and seeks. The source is ready before the other
 * two start, and both are joined before it goes out of scope. Counters of heard blocks and drawn
 * frames show that work was really done.
 */
#include "libcore/video/source/youtube_source.h"

#include "libcore/video/helpers/painter.h"
#include "libcore/video/source/info/youtube_info.h"
#include "tests/libcore/media/youtube/web_video_servers.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

// The web-video layer on the threads that use it at once: the mixer reads the sound, the video thread draws the
// current frame, the UI thread pauses, plays and seeks.
namespace youtube_source_threads_test {

using core::video::source::Source;
using core::video::source::Youtube;
using core::video::source::info::YoutubeInfo;
using web_video_servers::Streams;
using web_video_servers::WebVideoServers;

TEST(WebVideoLayerThreads, MixerVideoAndUiThreadsShareTheSource)
{
    WebVideoServers servers;
    servers.answer({{18, servers.streamUrl(Streams::kStandard)}});
    auto const info = QSharedPointer<YoutubeInfo>::create(QString::fromUtf8(web_video_servers::kPageUrl),
                                                          QStringLiteral("A web video"), YoutubeInfo::Quality(1));
    Youtube source(nullptr, info, 3);
    ASSERT_TRUE(test_support::eventually([&] { return source.state() == Source::Ready; }, 15000));
    source.play();

    std::atomic<bool> stop{false};
    std::atomic<long> heardBlocks{0};
    std::atomic<long> drawnFrames{0};
    std::thread mixer([&] {
        // 882 frames are 20 ms at 44100 Hz, matching the sleep below; each frame takes two floats.
        std::vector<float> block(882 * 2);
        while (!stop) {
            source.readAudio(block.data(), 882);
            // Only the first frame is looked at, so a block that starts on a zero crossing is not
            // counted and the total is a lower bound.
            if (block[0] != 0.0f || block[1] != 0.0f)
                ++heardBlocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::thread video([&] {
        QImage canvas(QSize(160, 120), QImage::Format_ARGB32_Premultiplied);
        while (!stop) {
            core::video::helpers::Painter painter(&canvas);
            source.draw(&painter, QRectF(0, 0, 160, 120), nullptr, nullptr);
            if (source.currentFrame())
                ++drawnFrames;
            source.frameSize();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // Twenty rounds of 50 ms take about a second. Even rounds pause and odd ones play, so the seek
    // in round 10 falls in a pause.
    for (int i = 0; i < 20; ++i) {
        if (i % 2)
            source.play();
        else
            source.pause();
        source.isPaused();
        source.position();
        if (i == 10)
            source.setPosition(0.1f);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    source.play();
    // The rounds above may leave too few heard blocks, so both threads run on until more than 5
    // are counted or 8 seconds have passed.
    test_support::eventually([&] { return heardBlocks > 5; }, 8000);
    stop = true;
    mixer.join();
    video.join();
    EXPECT_GT(heardBlocks, 5);
    EXPECT_GT(drawnFrames, 0);
}

} // namespace youtube_source_threads_test
