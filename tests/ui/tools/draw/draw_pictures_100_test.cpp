/*
 * Saves the panel and menu pictures of both themes under names ending in 100.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/draw/draw_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

using DrawPictures100 = draw_widget_fixture::DrawPictures;

TEST_F(DrawPictures100, ThePanelAndEveryMenuInBothThemes)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
