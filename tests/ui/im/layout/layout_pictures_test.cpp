/*
 * Pictures the layout with no chat, B's chat and a dropped socket, per standard theme, names
 * ending in "100".
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/layout/layout_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class MessagingLayoutPictures : public LayoutFixture
{
};

TEST_F(MessagingLayoutPictures, WholeLayoutAt100Percent)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
} // namespace im_test
