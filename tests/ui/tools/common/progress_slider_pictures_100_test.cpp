/*
 * Keeps the seek bar's pictures for each standard theme under names ending in 100.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/common/progress_slider_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace tool_widgets {

class ProgressSliderPictures100 : public ProgressSliderPictures
{
};

TEST_F(ProgressSliderPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace tool_widgets
