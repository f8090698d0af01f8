/*
 * Runs the shared header picture routine once, with "100" as its argument.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/header/header_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

// Adds nothing to its base; TEST_F takes the suite name from it.
class HeaderPictures100 : public header_pictures::HeaderPictures
{
};

TEST_F(HeaderPictures100, TheHeaderInItsStatesAndItsMenuInBothThemes)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
