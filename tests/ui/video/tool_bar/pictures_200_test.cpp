/*
 * Takes the tool strip's pictures in both themes, under names ending in 200.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/tool_bar/tool_bar_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

class ToolBarPictures200 : public tool_bar_pictures::ToolBarPictures
{
};

TEST_F(ToolBarPictures200, KeepsTheStripInEachState)
{
    // Only the names change here; keepAll does no scaling itself.
    keepAll(QStringLiteral("200"));
}

} // namespace
