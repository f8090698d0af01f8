/*
 * Draws the grid's pictures once per standard theme, under names that end in _200.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/grid_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace effect_grid {

class EffectGridPictures200 : public EffectGridPictures
{
};

TEST_F(EffectGridPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace effect_grid
