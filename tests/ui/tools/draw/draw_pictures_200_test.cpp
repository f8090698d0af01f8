/*
 * Saves the panel and menu pictures of both themes under names ending in 200.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/draw/draw_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

using DrawPictures200 = draw_widget_fixture::DrawPictures;

TEST_F(DrawPictures200, ThePanelAndEveryMenuInBothThemes)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
