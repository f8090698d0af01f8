#include "tests/support/test_main.h"
#include "tests/ui/dialogs/mobile_connect/pairing_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace mobile_connect_test {

class PairingPictures200 : public PairingPicturesSheet
{
};

TEST_F(PairingPictures200, EveryPageAndStateInBothThemes)
{
    keepSheet(QStringLiteral("200"));
}

} // namespace mobile_connect_test
