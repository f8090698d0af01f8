/*
 * Hands the name 200 to the shared sheet fixture, whose keepSheet does the work.
 */
#include "tests/ui/settings/account/account_pictures.h"

namespace account_pages_test {

class AccountPictures200 : public AccountPicturesSheet
{
};

TEST_F(AccountPictures200, EveryStateInBothThemes)
{
    keepSheet(QStringLiteral("200"));
}

} // namespace account_pages_test
