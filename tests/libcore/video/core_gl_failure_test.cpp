#include "libcore/video/core.h"

#include "libcore/video/render/i_context.h"
#include "libcore/video/render/i_engine.h"
#include "tests/libcore/video/core_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::video::RenderType;
using namespace video_core_test;

// Run with Qt's OpenGL integration switched off: no OpenGL context can be made.
TEST(VideoCoreOpenGLFailure, FallsBackToSoftwareWhenNoContextCanBeMade)
{
    FrameConsumer consumer;
    RenderType type = RenderType::OpenGL;
    bool hasTaskManager = true;
    auto const records = test_support::recordsLoggedBy([&] {
        Engine engine(RenderType::OpenGL);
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
    for (auto const& record : records)
        if (record.text.rfind("Video core: ", 0) == 0 || record.text == "Empty current GL context")
            lines.push_back(record.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Video core: render type: OpenGL", "Empty current GL context",
                                               "Video core: fallback to Software pipeline"}));
    EXPECT_EQ(type, RenderType::Software);
    EXPECT_FALSE(hasTaskManager);
}

} // namespace

VZ_USE_TEST_MAIN(gl_application);
