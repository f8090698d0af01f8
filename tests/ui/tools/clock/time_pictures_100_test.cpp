/*
 * Keeps the panel's pictures under names ending in 100.
 */
#include "tests/ui/tools/clock/time_pictures.h"

namespace time_panel_test {

class TimePictures100 : public TimePictures
{
};

TEST_F(TimePictures100, At100Percent)
{
    drawAll("100");
}

} // namespace time_panel_test
