/*
 * Runs the keepAll inherited from TilePictures once, with 200 as its scale text.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/box/box_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

class TilePictures200 : public box_pictures::TilePictures
{
};

TEST_F(TilePictures200, TilesInTheirStatesInBothThemes)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
