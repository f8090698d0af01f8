/*
 * Keeps an empty and a two-title picture per theme, their names ending in "_200"; drawAll itself
 * scales nothing.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/titles/lower_third_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace lower_third_panel_test {

class LowerThirdPictures200 : public LowerThirdPictures
{
};

TEST_F(LowerThirdPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace lower_third_panel_test
