/*
 * Keeps the same pictures tagged "200"; the drawn scale comes from QT_FONT_DPI, so both must
 * agree.
 */
#include "tests/support/test_main.h"
#include "tests/ui/main/layouts/layout_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

class LayoutPictures200 : public layout_pictures::LayoutPictures
{
};

TEST_F(LayoutPictures200, BothLayoutsAndThePromptInBothThemes)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
