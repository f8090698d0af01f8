/*
 * Runs the shared picture routine once with the label 200, under the interface application's test
 * main.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/titles/theme_list_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace theme_list_test {

class ThemeListPictures200 : public ThemeListPictures
{
};

TEST_F(ThemeListPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace theme_list_test
