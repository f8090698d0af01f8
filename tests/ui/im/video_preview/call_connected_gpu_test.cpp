// B's connected call in the chat's preview on the GPU back-ends, OpenGL (Mesa on the entry's X display) and Vulkan
// (lavapipe under the validation layer): B's frames reach the preview as textures of the back-end, and what the X
// server shows of its renderer is B's picture, not black.

#include "libcore/media/texture_sample.h"
#include "tests/support/netns.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/video_preview/call_connected.h"
#include "tests/ui/im/video_preview/preview_on_gpu.h"
#include "ui/im/renderer/metal/sample_renderer.h"
#include "ui/im/renderer/opengl/sample_renderer.h"

VZ_USE_TEST_MAIN(call_renderer_application);

namespace im_test {
namespace {

template <core::video::RenderType type, class Renderer>
class CallConnectedOnGpu : private StoredRenderType<type>, public CallConnected
{
protected:
    void showsBsPictureFromTextures(int facadeType, QString const& backEnd)
    {
        ASSERT_EQ(calls().renderType(), facadeType);
        ASSERT_NO_FATAL_FAILURE(placeCallToAnsweringB());
        ASSERT_NE(dynamic_cast<Renderer*>(preview->renderer()), nullptr);
        ASSERT_TRUE(spin([&] { return messaging().callState(kB) == core::facade::Messaging::CallConnected; }))
            << "the call did not connect";

        std::unique_ptr<core::facade::CallView> const view = calls().attach(kB);
        ASSERT_TRUE(spin([&] { return view->currentFrame() != nullptr; })) << "no picture of B";
        EXPECT_EQ(view->currentFrame()->m_sampleType, core::media::VideoSampleType::Texture)
            << "B's frames come as CPU images, not as the back-end's textures";
        QImage seen;
        EXPECT_TRUE(spin([&] {
            preview->renderer()->updateView();
            seen = rendererOnScreen();
            return showsBsPicture(seen);
        })) << "the renderer does not show B's picture; its middle is "
            << seen.pixelColor(seen.rect().center()).name().toStdString();
        test_support::keepPicture(seen, QStringLiteral("preview_connected_on_") + backEnd);
    }
};

using CallConnectedOnOpenGL = CallConnectedOnGpu<core::video::RenderType::OpenGL, ui::controls7::gl::SampleRenderer>;
using CallConnectedOnVulkan = CallConnectedOnGpu<core::video::RenderType::Metal, ui::controls7::metal::SampleRenderer>;

TEST_F(CallConnectedOnOpenGL, BsPictureShowsFromOpenGLTextures)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    showsBsPictureFromTextures(core::facade::Calls::OpenGL, QStringLiteral("opengl"));
}

TEST_F(CallConnectedOnVulkan, BsPictureShowsFromVulkanTextures)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    showsBsPictureFromTextures(core::facade::Calls::Vulkan, QStringLiteral("vulkan"));
}

} // namespace
} // namespace im_test
