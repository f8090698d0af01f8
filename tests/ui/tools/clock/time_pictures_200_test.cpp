/*
 * Keeps the panel's pictures under names ending in 200.
 */
#include "tests/ui/tools/clock/time_pictures.h"

namespace time_panel_test {

class TimePictures200 : public TimePictures
{
};

TEST_F(TimePictures200, At200Percent)
{
    drawAll("200");
}

} // namespace time_panel_test
