/*
 * Draws the marks' sheets in each standard theme, under picture names that end in _100.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/marks_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace effect_marks {

class EffectMarksPictures100 : public EffectMarksPictures
{
};

TEST_F(EffectMarksPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace effect_marks
