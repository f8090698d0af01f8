// The video-call hub torn down while the calling-back plug-in hands it pictures and sound as fast as it can and
// the engines' threads call it: the video thread with composed frames, the audio thread mixing. Nothing reaches the
// sinks after disconnect(), the engines stop calling in once it returns, and deleting the hub (with or without a
// disconnect() first) leaves no callback behind. Also in the ThreadSanitizer tree.

#include "tests/libcore/media/video_call/hub_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

VZ_USE_TEST_MAIN(core_application);

using namespace hub_test;
using video_call::Hub;

TEST(VideoCallHubThreads, TearsDownWhileFramesArrive)
{
    Plugin plugin;
    ASSERT_TRUE(plugin.loaded());
    for (bool const disconnectFirst : {true, false}) {
        SCOPED_TRACE(disconnectFirst ? "torn down, then deleted" : "deleted without a tear-down");
        plugin.clear();
        VideoCore video;
        AudioCore audio;
        Provider provider;
        RecordingSink sink;
        sink.wantsImages = true;
        auto hub = std::make_unique<Hub>(nullptr, &video, &audio, &provider);
        hub->addSink(&sink);
        ASSERT_TRUE(hub->acceptIncomingCallFromUser(call_test::kPeer, call_test::kChannel));
        ASSERT_NE(provider.client, nullptr);
        sayReady(provider);

        EngineThreads engines(video, audio);
        std::atomic<int>& rendered = engines.rendered;
        bool const flowing = test_support::eventuallyRunningEvents([&] {
            return sink.sampleCount() > 200 && rendered > 20 && plugin.videoCount() > 5 && plugin.audioBlocks() > 5;
        });
        EXPECT_TRUE(flowing);

        int samplesAtTearDown = -1;
        if (disconnectFirst) {
            hub->disconnect();
            samplesAtTearDown = sink.sampleCount();
            int const renderedAtTearDown = rendered;
            // The engines keep running their threads: the hub is out of both.
            EXPECT_EQ(video.registered(), 0);
            EXPECT_EQ(audio.registered(), 0);
            int const videoSent = plugin.videoCount();
            int const audioSent = plugin.audioBlocks();
            audio.mix(0.1f, 441);
            EXPECT_EQ(rendered, renderedAtTearDown);
            EXPECT_EQ(plugin.videoCount(), videoSent);
            EXPECT_EQ(plugin.audioBlocks(), audioSent);
        }
        engines.stop();
        hub.reset();
        QCoreApplication::processEvents();
        if (disconnectFirst)
            EXPECT_EQ(sink.sampleCount(), samplesAtTearDown) << "a picture came after the tear-down";
    }
}
