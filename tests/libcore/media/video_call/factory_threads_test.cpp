// The call factory ended in the middle of a call, over the real messaging stack, while the calling-back plug-in
// hands the call's hub pictures and sound as fast as it can, the engines' threads call the hub, and a viewer's
// thread reads the call line and its viewer: once the factory is gone the engines no longer hold the hub, no
// picture reaches the line's viewers, and no transport callback comes after the channel is deleted. Also in the
// ThreadSanitizer tree.

#include "tests/libcore/media/video_call/factory_fixture.h"
#include "tests/libcore/media/video_call/hub_fixture.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

VZ_USE_TEST_MAIN(core_application);

using namespace call_test;

namespace {

struct CallingBackCounts
{
    std::atomic<int> callbacks;
    std::atomic<int> afterDeletion;
    std::atomic<int> channels;
};

// A viewer of the line that counts the pictures it is handed.
class CountingViewer : public video_call::IHandleClient
{
public:
    void setState(video_call::State) override {}
    void setStatus(video_call::Status) override {}
    void setVideoSample(std::shared_ptr<core::media::IVideoSample> const&) override { ++samples; }
    bool needImageSample() override { return true; }
    void setImageSample(std::shared_ptr<core::media::ImageSample> const&) override { ++images; }

    std::atomic<int> samples{0};
    std::atomic<int> images{0};
};

class VideoCallFactoryThreads : public FactoryFixture
{
};

} // namespace

TEST_F(VideoCallFactoryThreads, EndsMidCallWithNothingAfterwards)
{
    hub_test::Plugin plugin;
    ASSERT_TRUE(plugin.loaded());
    auto const countsOf = reinterpret_cast<CallingBackCounts* (*)()>(plugin.library.resolve("vz_calling_back_counts"));
    ASSERT_NE(countsOf, nullptr);
    hub_test::VideoCore video;
    hub_test::AudioCore audio;
    video_call::Factory::initialize(&video, &audio, client_.get(), core_.get(), core_.get(), time_.timing());
    factory_ = video_call::Factory::getInstance();
    ASSERT_TRUE(signInWithContacts());

    QObject::connect(
        factory_, &video_call::Factory::incomingCallRequested, factory_,
        [this](std::shared_ptr<core::im::Contact> const& contact) { requested_.push_back(idOf(contact)); });
    ASSERT_TRUE(push({invitation(kChannel)}));
    ASSERT_EQ(requested_, std::vector<int>{7});
    QSharedPointer<video_call::Handler> handler = callOf(7);
    auto viewer = std::make_shared<video_call::HandlerClient>(handler);
    viewer->setNeedImageSample(true);
    CountingViewer counting;
    handler->addClient(&counting);
    factory_->acceptIncomingCall(7);
    ASSERT_TRUE(waitSent("channel_join"));
    ASSERT_TRUE(push({channelMessage(readyText(15))}));

    hub_test::EngineThreads engines(video, audio);
    std::atomic<bool> running{true};
    // A call window's thread: what a viewer reads while it draws.
    std::atomic<int> seen{0};
    std::thread readerThread([&] {
        while (running) {
            if (viewer->currentVideoSample() || viewer->currentImageSample())
                ++seen;
            (void)handler->currentVideoSample();
            (void)handler->croppedRect();
            (void)handler->state();
            (void)viewer->connectionState();
            std::this_thread::yield();
        }
    });
    bool const flowing = test_support::eventuallyRunningEvents([&] {
        return handler->state() == video_call::Connected && counting.samples > 200 && counting.images > 20 &&
               seen > 20 && plugin.videoCount() > 5 && plugin.audioBlocks() > 5;
    });
    EXPECT_TRUE(flowing) << "state " << int(handler->state()) << ", " << counting.samples << " pictures";

    video_call::Factory::deinitialize();
    factory_ = nullptr;
    int const samplesAtEnd = counting.samples;
    EXPECT_EQ(handler->state(), video_call::Disconnected);
    EXPECT_EQ(viewer->connectionState(), video_call::Disconnected);
    EXPECT_FALSE(viewer->currentVideoSample());
    EXPECT_EQ(video.registered(), 0);
    EXPECT_EQ(audio.registered(), 0);

    running = false;
    engines.stop();
    readerThread.join();
    test_support::eventuallyRunningEvents([] { return false; }, 100);
    EXPECT_EQ(counting.samples, samplesAtEnd) << "a picture came after the factory's end";
    handler->removeClient(&counting);
    viewer.reset();
    handler.reset();
    EXPECT_EQ(countsOf()->afterDeletion.load(), 0);
}
