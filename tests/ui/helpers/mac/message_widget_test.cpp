#include "ui/controls/plain_text.h"
#include "ui/controls/tooltip/message_widget.h"
#include "ui/fonts.h"

#include "tests/support/test_main.h"

#include <QFont>
#include <QMargins>

#include <gtest/gtest.h>

#include <memory>

// The header views' start: a widgets application.
VZ_USE_TEST_MAIN(header_views_application);

namespace {

// Run at 96 DPI, where a point is 4/3 of a pixel: a font size or a margin taken as pixels rather than points
// shows here, which it cannot at 72 DPI.
TEST(TooltipMessageAtScreenDpi, ItsFontAndMarginsAreScaledFromPoints)
{
    std::unique_ptr<ui::controls::PlainText> const message(ui::controls::tooltip::createMessageWidget());
    // 11 points horizontally: 11 * 96 / 72, truncated.
    QFont const expected = ui::fonts::mediumPx(14);
    EXPECT_EQ(message->font().pixelSize(), 14);
    EXPECT_EQ(message->font().family(), expected.family());
    EXPECT_EQ(message->font().styleName(), expected.styleName());
    // (10, 7, 10, 6) points.
    EXPECT_EQ(message->contentsMargins(), QMargins(13, 9, 13, 8));
}

} // namespace
