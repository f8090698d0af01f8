/*
 * Runs the shared drawing of the widgets' states in both themes, once scale() is checked to be
 * 100.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/widgets/small_widgets_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_widgets_pictures_test {

class ImSmallWidgetsPictures100 : public ImSmallWidgetsPictures
{
};

TEST_F(ImSmallWidgetsPictures100, EveryStateInBothThemes)
{
    EXPECT_EQ(scale(), QStringLiteral("100"));
    drawEveryStateInBothThemes();
}

} // namespace im_widgets_pictures_test
