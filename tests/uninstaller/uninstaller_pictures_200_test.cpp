/*
 * Draws the uninstaller's pages in both looks, with 200 as the scale in the pictures' names.
 */
#include "tests/uninstaller/uninstaller_pictures.h"

TEST(UninstallerPictures200, EveryPageInBothLooks)
{
    uninstaller_pictures::drawAll("200");
}
