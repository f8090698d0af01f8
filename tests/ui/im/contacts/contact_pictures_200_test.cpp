/*
 * Draws the contact sheets tagged 200, after checking on a view that is never shown that the
 * avatar-only width hint is 480.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/contacts/contact_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace contact_pictures {

using ContactPictures200 = ContactPicturesFixture;

TEST_F(ContactPictures200, RowsAndAvatarsAt200Percent)
{
    ui::im::ContactListView view;
    view.setModel(&model);
    EXPECT_EQ(view.avatarOnlyWidthHint(), 480) << "240 points at 144 DPI";
    drawSheets("200");
}

} // namespace contact_pictures
