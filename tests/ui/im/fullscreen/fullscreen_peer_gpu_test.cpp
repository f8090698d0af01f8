// B's connected call in the call window on the GPU back-ends, OpenGL (llvmpipe) and Vulkan (lavapipe under the
// validation layer), chosen as the settings page stores it before the engine starts: B's frames reach the window as
// textures of the back-end, and what the X server shows of the renderer is B's pattern, not black.

#include "libcore/media/texture_sample.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/fullscreen/fullscreen_peer.h"
#include "ui/im/renderer/metal/sample_renderer.h"
#include "ui/im/renderer/opengl/sample_renderer.h"

VZ_USE_TEST_MAIN(call_renderer_application);

namespace im_test {
namespace {

using core::video::RenderType;

class FullscreenPeerOnGpu : private StoredBackEnd,
                            public FullscreenPeerCall,
                            public ::testing::WithParamInterface<RenderType>
{
protected:
    void connectAndLook(bool windowLater, QString const& picture)
    {
        // The program composes as it does in a call: its own picture is one colour.
        ASSERT_NO_FATAL_FAILURE(showProgramColor(QColor(40, 120, 200)));
        ASSERT_NO_FATAL_FAILURE(connectToB(windowLater));
        ASSERT_NO_FATAL_FAILURE(resizeArea(QSize(1280, 720)));
        checkBsPattern(picture);
    }
    void checkBsPattern(QString const& picture);
};

TEST_P(FullscreenPeerOnGpu, ShowsBsPatternFromTheBackEndsTextures)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    connectAndLook(false, QStringLiteral("window_first"));
}

TEST_P(FullscreenPeerOnGpu, ShowsBsPatternInAWindowOpenedOnTheRunningCall)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    connectAndLook(true, QStringLiteral("window_later"));
}

void FullscreenPeerOnGpu::checkBsPattern(QString const& picture)
{
    bool const openGL = GetParam() == RenderType::OpenGL;
    ASSERT_EQ(calls().renderType(), openGL ? core::facade::Calls::OpenGL : core::facade::Calls::Vulkan);
    if (openGL)
        ASSERT_NE(dynamic_cast<ui::controls7::gl::SampleRenderer*>(renderer()), nullptr);
    else
        ASSERT_NE(dynamic_cast<ui::controls7::metal::SampleRenderer*>(renderer()), nullptr);
    EXPECT_EQ(items().at(0).sample->m_sampleType, core::media::VideoSampleType::Texture)
        << "B's frames come as CPU images, not as the back-end's textures";

    QImage seen;
    // B's frame is there already: a few repaints show it.
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            renderer()->updateView();
            seen = rendererOnScreen();
            return showsBsPattern(seen);
        },
        15000))
        << "the renderer does not show B's pattern; its middle is "
        << seen.pixelColor(seen.rect().center()).name().toStdString();
    test_support::keepPicture(seen,
                              QStringLiteral("fullscreen_call_peer_%1_%2").arg(picture, openGL ? "opengl" : "vulkan"));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, FullscreenPeerOnGpu, ::testing::Values(RenderType::OpenGL, RenderType::Metal),
                         [](::testing::TestParamInfo<RenderType> const& info) {
                             return std::string(info.param == RenderType::OpenGL ? "OpenGL" : "Vulkan");
                         });

} // namespace
} // namespace im_test
