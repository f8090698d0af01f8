/*
 * Checks the popup's size, then keeps its pictures under names ending in 200.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/notify/popup_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace incoming_call_test {

class PopupPictures200 : public PopupPictures
{
};

TEST_F(PopupPictures200, PicturesAt200Percent)
{
    showAt({0, 0});
    // Checked before keepAll, which leaves popup null; 300 * 144 / 72 = 600.
    EXPECT_EQ(popup->size(), QSize(600, 860)) << "300 by 430 points at 144 DPI";
    keepAll(QStringLiteral("200"));
}

} // namespace incoming_call_test
