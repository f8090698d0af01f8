/*
 * Draws the about pictures under the label 100, lending the shared sheet the fixture's advance as
 * a callback.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/about/about_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace pictures_test {

class AboutPictures : public dialog_test::DialogTest
{
};

TEST_F(AboutPictures, EveryStateInBothThemesAtOneHundredPercent)
{
    about_pictures::keepSheet(*application, QStringLiteral("100"), [this](qint64 ms) { advance(ms); });
}

} // namespace pictures_test
