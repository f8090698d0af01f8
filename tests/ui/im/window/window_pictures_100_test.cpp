// Pictures of the messaging window's states in both themes at 100 %.

#include "tests/support/test_main.h"
#include "tests/ui/im/window/window_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class WindowPictures100 : public WindowPictures
{
};

TEST_F(WindowPictures100, EachStateInBothThemes)
{
    ASSERT_NO_FATAL_FAILURE(keepAll(QStringLiteral("100")));
}

TEST_F(WindowPictures100, TheRequiredAccountDetails)
{
    ASSERT_NO_FATAL_FAILURE(keepRequiredInfo(QStringLiteral("100")));
}

} // namespace
} // namespace im_test
