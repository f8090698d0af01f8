/*
 * Keeps the error box pictures at scale 200, after asserting that considerDpi doubles a size, so a
 * wrong DPI stops the test first.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/error_pictures.h"
#include "ui/helpers/dpi.h"

VZ_USE_TEST_MAIN(interface_application);

namespace error_pictures_200_test {

class ErrorPicturesAt200 : public error_pictures::ErrorPictures
{
};

TEST_F(ErrorPicturesAt200, TheBoxInBothThemes)
{
    ASSERT_EQ(ui::helpers::considerDpi(QSize(100, 100)), QSize(200, 200));
    drawAll("200");
}

} // namespace error_pictures_200_test
