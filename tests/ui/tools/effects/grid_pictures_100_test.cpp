/*
 * Draws the grid's pictures once per standard theme, under names that end in _100.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/grid_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace effect_grid {

class EffectGridPictures100 : public EffectGridPictures
{
};

TEST_F(EffectGridPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace effect_grid
