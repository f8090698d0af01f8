/*
 * Draws the pack list's states in both themes; "100" only ends the picture names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/pack_list_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace pack_list_test {

class PackListPictures100 : public PackListPictures
{
};

TEST_F(PackListPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace pack_list_test
