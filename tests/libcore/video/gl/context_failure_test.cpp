// Run with the display's OpenGL integration switched off (QT_XCB_GL_INTEGRATION=none), so that no context
// of any version can be made.

#include "libcore/video/gl/offscreen_context.h"

#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QOpenGLContext>

// Makes context creation fail for both OpenGL versions, then checks the log it leaves and that the
// context object still answers its queries, as empty.
VZ_USE_TEST_MAIN(gl_application);

namespace {

TEST(OffscreenContextFailureTest, BothVersionsFailingLeaveTheContextEmpty)
{
    // With a working integration create() could succeed and the expectations below would not hold,
    // so the test skips instead of failing.
    if (qgetenv("QT_XCB_GL_INTEGRATION") != "none")
        GTEST_SKIP() << "needs QT_XCB_GL_INTEGRATION=none";

    core::gl::OffscreenContext context(QStringLiteral("UI Shared"));
    // Starts as true so that the false expected below can only come from create().
    bool created = true;
    auto const records =
        test_support::recordsLoggedBy([&] { created = context.create(static_cast<QOpenGLContext*>(nullptr)); });

    EXPECT_FALSE(created);
    std::vector<std::pair<std::string, std::string>> texts;
    for (auto const& r : records)
        texts.emplace_back(r.level, r.text);
    // The whole list is compared, so an extra, missing or reordered record fails the test; the
    // fallback attempt adds no INFO line of its own.
    std::vector<std::pair<std::string, std::string>> const expected = {
        {"INFO", "Creating OpenGL context (3,3)"},
        {"ERROR", "Failed to create OpenGL context, trying fallback to (3,0)"},
        {"ERROR", "OpenGL context creation failed"},
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(context.context(), nullptr);
    EXPECT_EQ(context.surface(), nullptr);
    EXPECT_FALSE(context.isHealthy());
    EXPECT_FALSE(context.makeCurrent());
    EXPECT_EQ(context.functions(), nullptr);
}

} // namespace
