/*
 * Draws the same three sets of pictures with names ending in "200", so they do not overwrite those
 * of the other scale; the label itself scales nothing.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/contact_list/contact_list_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace contact_list_test {

class ContactListPictures200 : public ContactListPictures
{
};

TEST_F(ContactListPictures200, ListAt200Percent)
{
    drawList(QStringLiteral("200"));
}

TEST_F(ContactListPictures200, MenuAt200Percent)
{
    drawMenu(QStringLiteral("200"));
}

TEST_F(ContactListPictures200, LinkPanelAt200Percent)
{
    drawLinkPanel(QStringLiteral("200"));
}

} // namespace contact_list_test
