/*
 * Runs the inherited keepAll once, with the text "200", as a test program of its own.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/ballooned/balloon_pictures.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

class BalloonPictures200 : public balloons_fixture::BalloonPictures
{
};

TEST_F(BalloonPictures200, EveryBalloonInBothThemes)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
