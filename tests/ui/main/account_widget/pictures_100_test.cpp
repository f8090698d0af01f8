/*
 * The "100" passed on only ends the picture names; the scale comes from the entry's DPI.
 */
#include "tests/support/test_main.h"
#include "tests/ui/main/account_widget/account_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace account_widget_test {

class AccountPictures100 : public AccountPicturesSheet
{
};

TEST_F(AccountPictures100, BothFacesInBothThemes)
{
    keepSheet(QStringLiteral("100"));
}

} // namespace account_widget_test
