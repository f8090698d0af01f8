/*
 * Keeps the first-start pictures under a "100" tag; the string only names them and scales nothing.
 */
#include "tests/support/test_main.h"
#include "tests/ui/main/layouts/layout_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

class LayoutPictures100 : public layout_pictures::LayoutPictures
{
};

TEST_F(LayoutPictures100, BothLayoutsAndThePromptInBothThemes)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
