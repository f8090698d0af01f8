// The phone end to end on the OpenGL back-end (Mesa under the test's own X server): with OpenGL stored before the
// engine root starts, the webrtcbin peer in Python plays the phone over a veth pair of a private network into the
// live scene's layer, the OpenGL back-end composes its pictures, and an application reading the virtual camera with
// pipewiresrc sees the phone's counter rise in the composed frames.

#include "libcore/media/p2p/phone/client.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/source/pocket_stage_source.h"
#include "tests/libcore/media/p2p/phone/phone_on_camera.h"
#include "tests/support/netns.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gl_application);

namespace {

TEST(PhoneCameraOpenGL, TheVirtualCameraShowsThePhonesCounterRisingInOpenGLFrames)
{
    if (test_support::runInPrivateNetwork({false, 58000}))
        return;
    ASSERT_TRUE(p2p_media_test::makeVethPair());
    // Stored as the settings page stores it, for the root's start to take.
    core::settings::globalSettings()->general()->setVideoRenderType(core::video::RenderType::OpenGL);
    phone_camera::PhoneOnCamera stage(qEnvironmentVariable("VZ_CAMERA_EXTENSION_BINARY"));
    ASSERT_EQ(stage.root->videoCore()->renderType(), core::video::RenderType::OpenGL) << "no OpenGL here";
    auto const phone = stage.startPhone();
    ASSERT_TRUE(phone) << "the phone did not start";
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return stage.nodePublished(); }, 20000))
        << "the camera's node never appeared";

    p2p_camera::CounterRun const run = p2p_camera::readRisingCounter(stage.nodeName);
    ASSERT_FALSE(run.frames.frames.empty()) << run.frames.log;
    test_support::keepPicture(run.frames.frames.back().convertToFormat(QImage::Format_RGB32),
                              QStringLiteral("phone_on_virtual_camera_opengl"));
    // A picture read back upside down would put the counter's blocks at the bottom, where nothing reads them.
    ASSERT_TRUE(run.rising) << "counters " << ::testing::PrintToString(run.counters);
    EXPECT_EQ(run.frames.width, 1280);
    EXPECT_EQ(run.frames.height, 720);
    auto* const source = qobject_cast<core::video::source::PocketStage*>(stage.layer->player()->currentSource().data());
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->client());
    EXPECT_EQ(source->client()->errorCode(), core::media::p2p::channel::IClient::NoError);
    EXPECT_TRUE(source->userMessage().isEmpty());
}

} // namespace
