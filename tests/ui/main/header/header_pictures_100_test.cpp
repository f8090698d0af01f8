/*
 * Keeps the header's pictures under the label 100, giving the helper a callback that steps to
 * m_now + 1000 whenever it runs.
 */
#include "tests/support/test_main.h"
#include "tests/ui/main/header/header_pictures.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(header_application);

namespace header_tests {

class HeaderPictures100 : public HeaderWidgets
{
};

TEST_F(HeaderPictures100, KeepsTheRowInEachStateInBothThemes)
{
    keepHeaderPictures(*application, QStringLiteral("100"), [this] { stepAt(m_now + 1000); });
}

} // namespace header_tests
