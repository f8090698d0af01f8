/*
 * Draws the same pictures with "200" ending their names, so the two sets stay apart.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/move_effects_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace move_effects_test {

class MoveEffectsPictures200 : public MoveEffectsPictures
{
};

TEST_F(MoveEffectsPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace move_effects_test
