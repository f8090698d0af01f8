/*
 * Draws the same sheets under the name "200".
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/trans/trans_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace trans_pictures {

// Adds nothing but a suite name of its own.
class TransPictures200 : public TransPictures
{
};

TEST_F(TransPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace trans_pictures
