/*
 * Hands the name 100 to the shared sheet fixture, whose keepSheet does the work.
 */
#include "tests/ui/settings/account/account_pictures.h"

namespace account_pages_test {

class AccountPictures100 : public AccountPicturesSheet
{
};

TEST_F(AccountPictures100, EveryStateInBothThemes)
{
    keepSheet(QStringLiteral("100"));
}

} // namespace account_pages_test
