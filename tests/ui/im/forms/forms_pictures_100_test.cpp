/*
 * Draws the contact dialogs in each standard theme, with 100 in the picture names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/forms/forms_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_forms_test {

class FormsPictures100 : public FormsPictures
{
};

TEST_F(FormsPictures100, EveryDialogAndStepAt100Percent)
{
    drawAll("100");
}

} // namespace im_forms_test
