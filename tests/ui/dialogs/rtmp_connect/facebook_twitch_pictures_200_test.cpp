/*
 * The same inherited keepSheet runs here with "200", under a separate suite name and its own test
 * main.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/facebook_twitch_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace fb_tw_test {

class FacebookTwitchPictures200 : public FacebookTwitchPictures
{
};

TEST_F(FacebookTwitchPictures200, EveryEditorStateInBothThemes)
{
    keepSheet(QStringLiteral("200"));
}

} // namespace fb_tw_test
