/*
 * Draws the shared move-effects pictures in both themes, with "100" at the end of their names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/move_effects_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace move_effects_test {

class MoveEffectsPictures100 : public MoveEffectsPictures
{
};

TEST_F(MoveEffectsPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace move_effects_test
