/*
 * Draws the uninstaller's pages in both looks, with 100 as the scale in the pictures' names.
 */
#include "tests/uninstaller/uninstaller_pictures.h"

TEST(UninstallerPictures100, EveryPageInBothLooks)
{
    uninstaller_pictures::drawAll("100");
}
