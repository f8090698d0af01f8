/*
 * Saves the widget sheets under names ending in _200, one pair for each standard theme.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/common/shared_widgets_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace shared_widgets {

class SharedWidgetsPictures200 : public SharedWidgetsPictures
{
};

TEST_F(SharedWidgetsPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace shared_widgets
