/*
 * Draws the contact dialogs in each standard theme, with 200 in the picture names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/forms/forms_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_forms_test {

class FormsPictures200 : public FormsPictures
{
};

TEST_F(FormsPictures200, EveryDialogAndStepAt200Percent)
{
    drawAll("200");
}

} // namespace im_forms_test
