/*
 * Runs keepAll once; the 100 only ends the pictures' names and sets no scale itself.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/notify/popup_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace incoming_call_test {

class PopupPictures100 : public PopupPictures
{
};

TEST_F(PopupPictures100, PicturesAt100Percent)
{
    keepAll(QStringLiteral("100"));
}

} // namespace incoming_call_test
