/*
 * Passes "200" to keepAll, but only after asserting that the ratio is 2.0, since a failed
 * assertion returns first.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/chat/chat_area_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace chat_test {

class ChatAreaPictures200 : public ChatAreaTest
{
};

TEST_F(ChatAreaPictures200, PicturesAt200Percent)
{
    ASSERT_EQ(ratio(), 2.0);
    keepAll(QStringLiteral("200"));
}

} // namespace chat_test
