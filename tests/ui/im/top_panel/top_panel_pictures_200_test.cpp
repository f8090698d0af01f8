/*
 * Checks that the computed scale is 200, the figure that ends each picture's name, then draws the
 * shared states.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/top_panel/top_panel_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_top_panel_test {

class TopPanelPictures200 : public TopPanelPictures
{
};

TEST_F(TopPanelPictures200, EveryStateInBothThemes)
{
    EXPECT_EQ(scale(), QStringLiteral("200"));
    drawEveryStateInBothThemes();
}

} // namespace im_top_panel_test
