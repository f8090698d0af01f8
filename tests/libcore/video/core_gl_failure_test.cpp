#include "libcore/video/core.h"

#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_engine.h"
#include "tests/libcore/video/core_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::video::RenderType;
using namespace video_core_test;

// Run on an X display with Qt's OpenGL integration switched off: no OpenGL context can be made. OpenGL set by the
// user and the automatic choice both run the software back-end, say why in one line, and alarm nobody.
TEST(VideoCoreOpenGLFailure, FallsBackToSoftwareWhenNoContextCanBeMade)
{
    struct
    {
        RenderType stored;
        std::string line;
    } const cases[] = {
        {RenderType::OpenGL,
         "Video core: render type: Software (OpenGL set in the settings, but no OpenGL 3.3 context can be made)"},
        {RenderType::Automatic,
         "Video core: render type: Software (automatic: no Vulkan driver; no OpenGL 3.3 context can be made)"},
    };
    // The choice between OpenGL and software alone: the Vulkan driver is hidden.
    NoVulkanDriver const noVulkan;
    for (auto const& c : cases) {
        SCOPED_TRACE(int(c.stored));
        FrameConsumer consumer;
        RenderType type = RenderType::OpenGL;
        bool hasTaskManager = true;
        auto const records = test_support::recordsLoggedBy([&] {
            Engine engine(c.stored);
            engine.sender.registerStealer(&consumer);
            engine.init();
            type = engine.core->renderType();
            hasTaskManager = engine.core->taskManager() != nullptr;
            EXPECT_EQ(engine.core->uiContext()->type(), core::video::render::Type::Software);
            EXPECT_TRUE(waitFor([&] { return consumer.log.count() >= 3; }, 5000)) << "the software back-end renders";
            engine.core.reset();
            engine.sender.unregisterStealer(&consumer);
        });
        std::vector<std::string> lines;
        for (auto const& record : records) {
            if (record.text.rfind("Video core: ", 0) == 0)
                lines.push_back(record.text);
            // The engine's own records and its OpenGL layer's; the settings store's are not this test's.
            if (record.module == "video" || record.module == "gl") {
                EXPECT_NE(record.level, "ERROR") << record.text;
                EXPECT_NE(record.level, "WARNING") << record.text;
            }
        }
        // The video thread's OpenGL utilities are missing too, which is a note.
        EXPECT_EQ(lines,
                  (std::vector<std::string>{
                      c.line, "Video core: no OpenGL context on the video thread; its OpenGL utilities are off"}));
        EXPECT_EQ(type, RenderType::Software);
        EXPECT_FALSE(hasTaskManager);
    }
}

} // namespace

VZ_USE_TEST_MAIN(gl_application);
