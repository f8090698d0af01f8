/*
 * Draws the contact bar and book in both themes, into pictures whose names end in _100.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/contact_book/contact_book_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace contact_book_test {

class ContactBookPictures100 : public ContactBookPictures
{
};

TEST_F(ContactBookPictures100, BarAndBookAt100Percent)
{
    drawBar(QStringLiteral("100"));
    // Signs in by itself before drawing; the bar above needs no engine.
    drawBook(QStringLiteral("100"));
}

} // namespace contact_book_test
