/*
 * Keeps the error box pictures at scale 100, after asserting that considerDpi leaves a size
 * unchanged, so a wrong DPI stops the test first.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/error_pictures.h"
#include "ui/helpers/dpi.h"

VZ_USE_TEST_MAIN(interface_application);

namespace error_pictures_100_test {

class ErrorPicturesAt100 : public error_pictures::ErrorPictures
{
};

TEST_F(ErrorPicturesAt100, TheBoxInBothThemes)
{
    ASSERT_EQ(ui::helpers::considerDpi(QSize(100, 100)), QSize(100, 100));
    drawAll("100");
}

} // namespace error_pictures_100_test
