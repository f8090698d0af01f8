// The phone end to end through a real engine root: the webrtcbin peer in Python plays the phone over a veth pair of
// a private network, streams its counted pictures and its 1 kHz tone into the live scene's layer, and an application
// reading the virtual camera with pipewiresrc sees the phone's counter rise in the composed frames.

#include "libcore/media/p2p/phone/client.h"
#include "libcore/video/source/pocket_stage_source.h"
#include "tests/libcore/media/p2p/phone/phone_on_camera.h"
#include "tests/support/netns.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using p2p_media_test::Bits;
using p2p_media_test::Block;

// The counter of each frame, read as the peer reads it.
std::vector<unsigned> countersOf(std::vector<QImage> const& frames)
{
    std::vector<unsigned> counters;
    for (QImage const& frame : frames) {
        QImage const bgra = frame.convertToFormat(QImage::Format_ARGB32);
        if (bgra.width() >= Bits * Block && bgra.height() >= Block)
            counters.push_back(p2p_media_test::readCounter(bgra.constBits(), bgra.width()));
    }
    return counters;
}

TEST(PhoneCamera, TheVirtualCameraShowsThePhonesCounterRising)
{
    if (test_support::runInPrivateNetwork({false, 58000}))
        return;
    ASSERT_TRUE(p2p_media_test::makeVethPair());
    phone_camera::PhoneOnCamera stage(qEnvironmentVariable("VZ_CAMERA_EXTENSION_BINARY"));
    auto const phone = stage.startPhone();
    ASSERT_TRUE(phone) << "the phone did not start";
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return stage.nodePublished(); }, 20000))
        << "the camera's node never appeared";

    // Runs of 20 frames until one of them shows the phone's pictures: before the phone's first picture the layer
    // shows no counter.
    test_support::GstFrames frames;
    std::vector<unsigned> counters;
    bool const rising = test_support::eventuallyRunningEvents(
        [&] {
            test_support::GstReader reader(stage.nodeName, 20, 1280, 720);
            test_support::eventuallyRunningEvents([&] { return !reader.running(); }, 10000);
            frames = reader.stop();
            counters = countersOf(frames.frames);
            return p2p_media_test::countsUp(counters, 10);
        },
        40000);
    ASSERT_FALSE(frames.frames.empty()) << frames.log;
    test_support::keepPicture(frames.frames.back().convertToFormat(QImage::Format_RGB32),
                              QStringLiteral("phone_on_virtual_camera"));
    ASSERT_TRUE(rising) << "counters " << ::testing::PrintToString(counters);
    EXPECT_EQ(frames.width, 1280);
    EXPECT_EQ(frames.height, 720);
    auto* const source = qobject_cast<core::video::source::PocketStage*>(stage.layer->player()->currentSource().data());
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->client());
    EXPECT_EQ(source->client()->errorCode(), core::media::p2p::channel::IClient::NoError);
    EXPECT_TRUE(source->userMessage().isEmpty());
}

} // namespace
