/*
 * Takes the main menu's pictures once per theme; the 100 passed down only ends their names and
 * scales nothing itself.
 */
#include "tests/support/test_main.h"
#include "tests/ui/main/main_menu/menu_pictures.h"

VZ_USE_TEST_MAIN(widgets_application);

namespace {

class MainMenuPictures100 : public main_menu_pictures::MenuPictures
{
};

TEST_P(MainMenuPictures100, TheMenuAndEachSubMenuAreKept)
{
    keepAll(QStringLiteral("100"));
}

INSTANTIATE_TEST_SUITE_P(BothThemes, MainMenuPictures100, test_support::bothThemes(), test_support::themeParameterName);

} // namespace
