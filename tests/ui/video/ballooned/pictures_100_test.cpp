/*
 * Runs the inherited keepAll once, with the text "100", as a test program of its own.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/ballooned/balloon_pictures.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

class BalloonPictures100 : public balloons_fixture::BalloonPictures
{
};

TEST_F(BalloonPictures100, EveryBalloonInBothThemes)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
