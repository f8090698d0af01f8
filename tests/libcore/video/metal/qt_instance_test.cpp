// Qt's view of the engine's Vulkan instance, for windows that draw with the engine's device: it needs the GUI
// application of a display, so these tests start one on the display the test runner gives.

#include "libcore/video/metal/render_engine.h"

#include "platform/metal/device.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/support/vulkan_env.h"

#include <QGuiApplication>
#include <QVulkanInstance>

#include <gtest/gtest.h>

#include <memory>

VZ_TEST_MAIN(vulkan_gui_application)
{
    test_support::setUpVulkan();
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

TEST(EngineQtInstance, QtTakesTheEnginesOwnInstanceOnce)
{
    std::unique_ptr<core::video::render::IEngine> engine = core::video::metal::createRenderEngine(QString());
    ASSERT_TRUE(engine);
    auto* const metal = static_cast<core::video::metal::RenderEngine*>(engine.get());
    QVulkanInstance* const instance = metal->qtInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->isValid());
    EXPECT_EQ(instance->vkInstance(), metal->device()->instance());
    EXPECT_EQ(metal->qtInstance(), instance);
}

} // namespace
