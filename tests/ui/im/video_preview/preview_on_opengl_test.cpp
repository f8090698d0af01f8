/*
 * Binds the shared GPU preview check to OpenGL: the template argument stores the render type
 * before the fixture is built, and the test passes the values expected back.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/video_preview/preview_on_gpu.h"
#include "ui/im/renderer/opengl/sample_renderer.h"

VZ_USE_TEST_MAIN(call_renderer_application);

namespace im_test {
namespace {

class PreviewOnOpenGL : public PreviewOnGpu<core::video::RenderType::OpenGL, ui::controls7::gl::SampleRenderer>
{
};

TEST_F(PreviewOnOpenGL, DrawsNoiseWithTheOpenGLRendererWhileBsCallConnects)
{
    drawsNoiseWhileBsCallConnects(core::facade::Calls::OpenGL, QStringLiteral("VideoPreview::GLRenderer"),
                                  QStringLiteral("opengl"));
}

} // namespace
} // namespace im_test
