/*
 * Runs the shared drawing pass as one test, with 100 in each kept picture's name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/templates/templates_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace templates_test {

class TemplatesPictures100 : public TemplatesPictures
{
};

TEST_F(TemplatesPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace templates_test
