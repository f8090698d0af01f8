// The Vulkan call renderer handed a frame of the other GPU kind: an OpenGL texture of a renderer on the test's own X
// display, which it leaves out, as the painter renderer leaves out a Vulkan texture.

#include "tests/support/test_main.h"
#include "tests/ui/im/renderer/renderer_checks.h"
#include "tests/ui/im/renderer_metal/vulkan_renderer_fixture.h"

VZ_USE_TEST_MAIN(call_renderer_application);

namespace vulkan_renderer_test {

class VulkanRendererBesideOpenGL : public VulkanRendererOnEngine
{
};

TEST_F(VulkanRendererBesideOpenGL, LeavesAnOpenGLTextureFrameOut)
{
    cases::GLHost openGL;
    cases::Frame const glFrame = openGL.textureFrame(cases::solidPicture(QSize(80, 50), cases::kYellow));
    cases::Case const c{"opengl_texture_not_drawn",
                        cases::kDarkClear,
                        [glFrame](cases::FrameMaker const& make) {
                            return QList<cases::SampleRendererItem>{
                                cases::sampleItem(make(cases::orientedPicture(cases::kWidgetSize)), QRectF()),
                                cases::sampleItem(glFrame, QRectF(40, 20, 80, 50))};
                        },
                        cases::wholePictureProbes(),
                        {}};
    std::unique_ptr<VulkanRenderer> const renderer = this->renderer(c, textureMaker());
    QImage const picture = updated(*renderer);
    ASSERT_FALSE(picture.isNull());
    cases::expectCase(c, picture);
    test_support::keepPicture(picture, QStringLiteral("call_renderer_vulkan_opengl_texture_not_drawn"));
}

} // namespace vulkan_renderer_test
