// The hub on the OpenGL back-end (Mesa under Xvfb): decoded JPEG pictures are uploaded into the textures of the
// hub's bounded pool on the render task thread and reach every client as texture frames.

#include "libcore/media/texture_sample.h"
#include "libcore/network/http.h"
#include "libcore/video/gl/render_engine.h"
#include "libcore/video/render/task_manager.h"
#include "tests/libcore/media/ip_camera/hub/hub_fixture.h"
#include "tests/libcore/video/gl/gl_transfer_environment.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

VZ_USE_TEST_MAIN(gl_application);

using core::media::StreamState;
using core::media::ip_camera::connectToCamera;
using hub_fixture::cameraUrl;
using hub_fixture::description;

namespace hub_gl_test {

class IPCameraHubGl : public gl_transfer_test::GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        ASSERT_EQ(core::network::init(), 0);
        core::settings::globalSettings();
        core::media::ip_camera::initializeConnector();
    }
    void TearDown() override
    {
        core::media::ip_camera::deinitializeConnector();
        core::network::deinit();
    }
};

TEST_F(IPCameraHubGl, PicturesReachEveryClientAsTextures)
{
    core::gl::RenderEngine engine(shared());
    core::video::render::TaskManager manager(&engine);
    test_support::GlNeutralCore core(shared(), &manager);
    auto const server = hub_fixture::startCamera(QColor(200, 40, 40));
    {
        auto const a = connectToCamera(description("Gl", cameraUrl(*server)), &core);
        auto const b = connectToCamera(description("Gl", cameraUrl(*server)), &core);
        ASSERT_TRUE(
            test_support::eventually([&] { return a->currentVideoSample() && b->currentVideoSample(); }, 10000));
        EXPECT_EQ(a->state(), StreamState::Playing);
        EXPECT_EQ(a->resolution(), QSize(320, 240));
        auto const frame = a->currentVideoSample();
        auto* const sample = dynamic_cast<core::media::TextureSample*>(frame.get());
        ASSERT_NE(sample, nullptr) << "not a texture frame";
        ASSERT_TRUE(shared()->makeCurrent());
        QImage const pixels = gl_transfer_test::readBack(*static_cast<core::gl::Texture*>(sample->texture()));
        test_support::keepPicture(pixels, "ip_camera_hub_gl_frame");
        ASSERT_EQ(pixels.size(), QSize(320, 240));
        QColor const middle = pixels.pixelColor(160, 120);
        EXPECT_NEAR(middle.red(), 200, 30);
        EXPECT_NEAR(middle.green(), 40, 30);
        EXPECT_NEAR(middle.blue(), 40, 30);
        // Frames go on arriving while the clients hold some: the pool hands its samples out again.
        auto const held = b->currentVideoSample();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(test_support::eventually([&] {
            auto const now = a->currentVideoSample();
            return now && now != frame;
        }));
    }
    // The hub is gone with its last client, its queue removed while conversions may be in flight.
    EXPECT_EQ(takeErrors(), 0u);
}

} // namespace hub_gl_test
