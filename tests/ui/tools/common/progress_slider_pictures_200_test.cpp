/*
 * Keeps the seek bar's pictures for each standard theme under names ending in 200.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/common/progress_slider_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace tool_widgets {

class ProgressSliderPictures200 : public ProgressSliderPictures
{
};

TEST_F(ProgressSliderPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace tool_widgets
