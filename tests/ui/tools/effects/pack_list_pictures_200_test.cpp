/*
 * Draws the same states as the 100 % program, with picture names ending in "200".
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/pack_list_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace pack_list_test {

class PackListPictures200 : public PackListPictures
{
};

TEST_F(PackListPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace pack_list_test
