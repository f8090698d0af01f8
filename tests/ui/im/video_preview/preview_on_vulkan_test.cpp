#include "tests/support/test_main.h"
#include "tests/ui/im/video_preview/preview_on_gpu.h"
#include "ui/im/renderer/metal/sample_renderer.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class PreviewOnVulkan : public PreviewOnGpu<core::video::RenderType::Metal, ui::controls7::metal::SampleRenderer>
{
};

TEST_F(PreviewOnVulkan, DrawsNoiseWithTheVulkanRendererWhileBsCallConnects)
{
    drawsNoiseWhileBsCallConnects(core::facade::Calls::Vulkan, QStringLiteral("VideoPreview::MetalRenderer"),
                                  QStringLiteral("vulkan"));
    // The background mode reaches the Vulkan renderer, which draws the same either way.
    preview->setBackgroundMode(true);
}

} // namespace
} // namespace im_test
