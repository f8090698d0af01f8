/*
 * Keeps pictures of the messaging layout; "200" only ends their names, the window size follows the
 * screen's logical DPI.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/layout/layout_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class MessagingLayoutPictures200 : public LayoutFixture
{
};

TEST_F(MessagingLayoutPictures200, WholeLayoutAt200Percent)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
} // namespace im_test
