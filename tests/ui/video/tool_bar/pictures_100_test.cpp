/*
 * Saves pictures of the tool strip's states in both themes.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/tool_bar/tool_bar_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

class ToolBarPictures100 : public tool_bar_pictures::ToolBarPictures
{
};

TEST_F(ToolBarPictures100, KeepsTheStripInEachState)
{
    // The argument only ends the picture names; it sets no scale.
    keepAll(QStringLiteral("100"));
}

} // namespace
