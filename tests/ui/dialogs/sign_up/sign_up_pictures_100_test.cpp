/*
 * Runs the picture sheet once under the interface_application test main, with 100 in the picture
 * names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/sign_up/sign_up_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace sign_up_test {

class SignUpPictures100 : public SignUpPicturesSheet
{
};

TEST_F(SignUpPictures100, EveryPageAndStateInBothThemes)
{
    keepSheet(QStringLiteral("100"));
}

} // namespace sign_up_test
