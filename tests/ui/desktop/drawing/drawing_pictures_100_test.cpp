/*
 * Keeps the drawing's pictures for both built-in themes, with 100 in their names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/desktop/drawing/drawing_pictures.h"

VZ_USE_TEST_MAIN(widgets_application);

namespace drawing_test {

TEST_F(DrawingPictures, At100Percent)
{
    keepAll(QStringLiteral("100"));
}

} // namespace drawing_test
