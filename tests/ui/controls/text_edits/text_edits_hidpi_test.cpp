/*
 * Draws TextEdit controls alone at a doubled DPI and compares their top-left corners with rounded
 * rectangles painted by the fixture, to show that the corner radius scales with the DPI.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/text_edits/text_edits_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/controls/text_edit.h"
#include "ui/helpers/dpi.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::TextEdit;

class TextEditsAtDoubleDpiTest : public test_support::TextEditsFixture
{
};

// At 144 DPI a design point is two pixels: the corners of the editor's background round as far as the field's do.
TEST_F(TextEditsAtDoubleDpiTest, CornerRadiusGrowsWithTheDpi)
{
    // The radii below hold only at this DPI, so the test stops here at any other.
    ASSERT_EQ(ui::helpers::logicalDpiX(), 144);
    QColor const background = ui::common::currentTheme()->controls().normal(0);
    struct
    {
        QSize size;
        // The limit of 6 points becomes 12 pixels, but a field 20 pixels high is held to half its
        // height, 10.
        double radius;
    } const cases[] = {{QSize(200, 20), 10.0}, {QSize(200, 120), 12.0}};
    for (auto const& c : cases) {
        TextEdit alone;
        alone.setFixedSize(c.size);
        QImage const drawn = drawnAlone(alone);
        QImage const reference = roundedBackground(c.size, c.radius, background);
        test_support::keepPicture(drawn, QStringLiteral("text_edit_%1px_high_at_144dpi").arg(c.size.height()));
        EXPECT_EQ(drawn.copy(0, 0, 14, 9), reference.copy(0, 0, 14, 9)) << c.size.height();
    }
}

} // namespace
