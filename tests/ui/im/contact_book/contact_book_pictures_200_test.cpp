/*
 * Draws the contact bar and book in both themes, into pictures whose names end in _200.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/contact_book/contact_book_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace contact_book_test {

class ContactBookPictures200 : public ContactBookPictures
{
};

TEST_F(ContactBookPictures200, BarAndBookAt200Percent)
{
    // The argument only ends the pictures' names; it sets no scale.
    drawBar(QStringLiteral("200"));
    drawBook(QStringLiteral("200"));
}

} // namespace contact_book_test
