// The item table at 200 %: rectangles in logical pixels, pictures in device pixels, on the painter and OpenGL call
// renderers.

#include "tests/support/test_main.h"
#include "tests/ui/im/renderer/renderer_checks.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(call_renderer_application);

namespace call_renderers_200_test {

using namespace call_renderer_cases;

class CallRendererItems200 : public testing::TestWithParam<Case>
{
};

TEST_P(CallRendererItems200, Painter)
{
    checkPainterCase(GetParam());
}

TEST_P(CallRendererItems200, OpenGL)
{
    checkOpenGLCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, CallRendererItems200, testing::ValuesIn(itemCases()),
                         [](testing::TestParamInfo<Case> const& info) { return info.param.name; });

} // namespace call_renderers_200_test
