#include "tests/support/test_main.h"
#include "tests/ui/im/contact_book/contact_book_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace contact_book_test {

class ContactBarPictures : public BarPictures
{
};

TEST_F(ContactBarPictures, BothModesAt100Percent)
{
    drawBar(QStringLiteral("100"));
}

} // namespace contact_book_test
