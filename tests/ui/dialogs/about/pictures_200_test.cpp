/*
 * Draws the about pictures under the label 200, lending the shared sheet the fixture's advance as
 * a callback to pass time.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/about/about_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace pictures_200_test {

class AboutPictures200 : public dialog_test::DialogTest
{
};

TEST_F(AboutPictures200, EveryStateInBothThemesAtTwoHundredPercent)
{
    about_pictures::keepSheet(*application, QStringLiteral("200"), [this](qint64 ms) { advance(ms); });
}

} // namespace pictures_200_test
