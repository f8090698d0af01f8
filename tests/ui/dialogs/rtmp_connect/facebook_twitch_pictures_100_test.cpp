/*
 * One test passes "100" to the inherited keepSheet; the empty subclass only gives it its own suite
 * name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/facebook_twitch_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace fb_tw_test {

class FacebookTwitchPictures100 : public FacebookTwitchPictures
{
};

TEST_F(FacebookTwitchPictures100, EveryEditorStateInBothThemes)
{
    keepSheet(QStringLiteral("100"));
}

} // namespace fb_tw_test
