/*
 * Runs the shared menu pictures once for each theme parameter and passes on the scale text 100,
 * which ends up in the picture names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/common/source_menu/pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace source_menu_pictures {

class SourceMenuPictures100 : public SourceMenuPictures
{
};

TEST_P(SourceMenuPictures100, TheMenuAndEachSubMenuAreKept)
{
    keepAll(QStringLiteral("100"));
}

INSTANTIATE_TEST_SUITE_P(BothThemes, SourceMenuPictures100, test_support::bothThemes(),
                         test_support::themeParameterName);

} // namespace source_menu_pictures
