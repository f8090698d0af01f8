/*
 * Keeps the sheets under names ending in _200; drawAll only names with this text, setting no
 * scale.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/marks_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace effect_marks {

class EffectMarksPictures200 : public EffectMarksPictures
{
};

TEST_F(EffectMarksPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace effect_marks
