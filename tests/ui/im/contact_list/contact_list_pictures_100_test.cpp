/*
 * Draws the shared pictures of list, menu and link panel under names ending in "100"; the text is
 * a label, and the real scale comes from the test's surroundings.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/contact_list/contact_list_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace contact_list_test {

class ContactListPictures100 : public ContactListPictures
{
};

TEST_F(ContactListPictures100, ListAt100Percent)
{
    drawList(QStringLiteral("100"));
}

TEST_F(ContactListPictures100, MenuAt100Percent)
{
    drawMenu(QStringLiteral("100"));
}

TEST_F(ContactListPictures100, LinkPanelAt100Percent)
{
    drawLinkPanel(QStringLiteral("100"));
}

} // namespace contact_list_test
