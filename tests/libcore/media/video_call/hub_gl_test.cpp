// The video-call hub on the OpenGL back-end (Mesa under Xvfb): the pictures of the calling-back plug-in's channel
// are uploaded into the hub's pooled textures on the render task thread and reach the sink as texture samples, and
// as CPU images only because the sink asks for them; the hub goes with conversions in flight.

#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/render_engine.h"
#include "libcore/video/render/task_manager.h"
#include "tests/libcore/media/video_call/hub_fixture.h"
#include "tests/libcore/video/gl/gl_transfer_environment.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gl_application);

using namespace hub_test;

namespace {

class VideoCallHubGl : public gl_transfer_test::GlTest
{
};

} // namespace

TEST_F(VideoCallHubGl, PicturesReachTheSinkAsTextures)
{
    Plugin plugin;
    ASSERT_TRUE(plugin.loaded());
    core::gl::RenderEngine engine(shared());
    core::video::render::TaskManager manager(&engine);
    test_support::GlNeutralCore video(shared(), &manager);
    Provider provider;
    RecordingSink sink;
    {
        video_call::Hub hub(nullptr, &video, nullptr, &provider);
        hub.addSink(&sink);
        ASSERT_TRUE(hub.acceptIncomingCallFromUser(call_test::kPeer, call_test::kChannel));
        ASSERT_NE(provider.client, nullptr);
        sayReady(provider);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return sink.sampleCount() > 5; }, 10000));
        {
            std::lock_guard<std::mutex> lock(sink.mutex);
            EXPECT_EQ(sink.images, 0) << "CPU images went to a sink that did not ask for them";
        }
        sink.wantsImages = true;
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
            std::lock_guard<std::mutex> lock(sink.mutex);
            return sink.images > 5;
        }));

        std::shared_ptr<core::media::IVideoSample> frame;
        {
            std::lock_guard<std::mutex> lock(sink.mutex);
            frame = sink.last;
        }
        auto* const texture = dynamic_cast<core::media::TextureSample*>(frame.get());
        ASSERT_NE(texture, nullptr) << "not a texture frame";
        EXPECT_EQ(frame->endTime() - frame->startTime(), std::chrono::milliseconds(33));
        ASSERT_TRUE(shared()->makeCurrent());
        QImage const pixels = gl_transfer_test::readBack(*static_cast<core::gl::Texture*>(texture->texture()));
        test_support::keepPicture(pixels.scaled(160, 80), "video_call_hub_gl_frame");
        ASSERT_EQ(pixels.size(), QSize(16, 8));
        // The plug-in's bytes are all 200, alpha too: premultiplied, as the hub keeps them.
        QRgb const middle = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(8, 4);
        for (int const channel : {qRed(middle), qGreen(middle), qBlue(middle), qAlpha(middle)})
            EXPECT_NEAR(channel, 200, 3);
        shared()->doneCurrent();
        hub.disconnect();
    }
    EXPECT_EQ(takeErrors(), 0u);
}
