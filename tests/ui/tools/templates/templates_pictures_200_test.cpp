/*
 * Runs the shared drawing pass as one test, with 200 in each kept picture's name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/templates/templates_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace templates_test {

class TemplatesPictures200 : public TemplatesPictures
{
};

TEST_F(TemplatesPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace templates_test
