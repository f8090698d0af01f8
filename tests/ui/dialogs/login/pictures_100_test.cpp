#include "tests/ui/dialogs/login/login_pictures.h"

namespace login_test {

class LoginPictures100 : public LoginPictures
{
};

TEST_F(LoginPictures100, EveryStateInBothThemes)
{
    keepSheet(QStringLiteral("100"));
}

} // namespace login_test
