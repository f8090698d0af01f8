#include "tests/support/test_main.h"
#include "tests/ui/dialogs/mobile_connect/pairing_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace mobile_connect_test {

class PairingPictures100 : public PairingPicturesSheet
{
};

TEST_F(PairingPictures100, EveryPageAndStateInBothThemes)
{
    keepSheet(QStringLiteral("100"));
}

} // namespace mobile_connect_test
