/*
 * Runs the shared sheet with names ending in "200", which keeps its pictures apart from the 100 %
 * ones.
 */
#include "tests/support/test_main.h"
#include "tests/ui/main/account_widget/account_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace account_widget_test {

class AccountPictures200 : public AccountPicturesSheet
{
};

TEST_F(AccountPictures200, BothFacesInBothThemes)
{
    keepSheet(QStringLiteral("200"));
}

} // namespace account_widget_test
