#include "tests/support/test_main.h"
#include "tests/ui/im/messages/message_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_messages_test {

// A suite name of its own: each suite belongs to one entry, and this one runs at 144 DPI.
using RowPictures200 = RowPictures;

TEST_F(RowPictures200, At200Percent)
{
    keepAll(QStringLiteral("200"));
}

} // namespace im_messages_test
