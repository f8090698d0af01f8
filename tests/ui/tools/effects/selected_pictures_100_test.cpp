/*
 * Runs drawAll in its own program; "100" only ends the file names and sets no scale.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/selected_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace selected_effects {

class SelectedEffectsPictures100 : public SelectedEffectsPictures
{
};

TEST_F(SelectedEffectsPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace selected_effects
