#include "tests/ui/dialogs/login/login_pictures.h"

namespace login_test {

class LoginPictures200 : public LoginPictures
{
};

TEST_F(LoginPictures200, EveryStateInBothThemes)
{
    keepSheet(QStringLiteral("200"));
}

} // namespace login_test
