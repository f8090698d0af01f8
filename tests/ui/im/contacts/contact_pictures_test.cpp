/*
 * Draws the contact sheets tagged 100; the checks are the ones drawSheets makes for each view.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/contacts/contact_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace contact_pictures {

using ContactPictures100 = ContactPicturesFixture;

TEST_F(ContactPictures100, RowsAndAvatarsAt100Percent)
{
    drawSheets("100");
}

} // namespace contact_pictures
