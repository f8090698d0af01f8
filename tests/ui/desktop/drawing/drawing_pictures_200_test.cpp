#include "tests/support/test_main.h"
#include "tests/ui/desktop/drawing/drawing_pictures.h"

VZ_USE_TEST_MAIN(widgets_application);

namespace drawing_test {

// A suite name of its own: each suite belongs to one entry, and this one runs at 144 DPI.
using DrawingPicturesDouble = DrawingPictures;

TEST_F(DrawingPicturesDouble, At200Percent)
{
    keepAll(QStringLiteral("200"));
}

} // namespace drawing_test
