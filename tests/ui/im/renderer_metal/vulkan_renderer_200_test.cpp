// The Vulkan call renderer's item table at 200 %: each picture drawn at the device pixel ratio, two pixels a point.

#include "tests/support/test_main.h"
#include "tests/ui/im/renderer_metal/vulkan_renderer_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace vulkan_renderer_test {

class VulkanCallRenderer200 : public VulkanRendererOnEngine
{
};

TEST_F(VulkanCallRenderer200, DrawsTheItemTableAtTwoPixelsAPoint)
{
    VulkanRenderer probe(nullptr, nullptr, true);
    ASSERT_EQ(probe.devicePixelRatioF(), 2.0) << "QT_SCALE_FACTOR=2";
    runItemTable(*this, textureMaker(), QStringLiteral("200"));
}

} // namespace vulkan_renderer_test
