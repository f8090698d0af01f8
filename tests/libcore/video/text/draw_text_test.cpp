#include "libcore/video/text/draw_text.h"

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

VZ_USE_TEST_MAIN(gui_application);

namespace draw_text_test {

using core::video::text::Alignment;
using core::video::text::drawText;
using core::video::text::intToScrollingType;
using core::video::text::ScrollingType;
using core::video::text::scrollingTypeToInt;

QFont tickerFont()
{
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(20);
    return font;
}

// The bounds of every pixel that is not transparent; empty when nothing was painted.
QRect inkBounds(QImage const& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        auto const* line = reinterpret_cast<QRgb const*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

struct Drawn
{
    QImage image;
    float position;
};

// One call of drawText on a transparent 400 x 120 picture, in black Roboto 20 px.
Drawn drawOnce(QRectF const& rect, QString const& text, ScrollingType type, Alignment alignment, float position,
               int speed)
{
    QImage image(400, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(tickerFont());
    painter.setPen(Qt::black);
    drawText(&painter, rect, text, type, alignment, position, speed);
    painter.end();
    return {image, position};
}

// The speed that moves the horizontal ticker by exactly a quarter of a rectangle as wide as four "w"s (the step is
// width("w") * speed / 500 pixels), and the one that moves the vertical ticker a quarter of four lines.
struct QuarterStep
{
    QRectF horizontalRect;
    QRectF verticalRect;
};

QuarterStep quarterStep()
{
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&probe);
    painter.setFont(tickerFont());
    QFontMetrics const metrics = painter.fontMetrics();
    int const letter = metrics.horizontalAdvance(QStringLiteral("w"));
    int const line = metrics.height();
    // Speed 500 steps one letter horizontally; the vertical step is line * speed / 1000, so 1000 steps one line.
    return {QRectF(20, 20, 4 * letter, 40), QRectF(20, 10, 200, 4 * line)};
}

TEST(DrawTextScrolling, PositionStepsAndWraps)
{
    QuarterStep const quarter = quarterStep();
    struct Case
    {
        char const* name;
        ScrollingType type;
        float position;
        bool vertical;
        float expected;
    };
    // A quarter step forwards (types 1, 2) or backwards (types 3, 4, the speed negated).
    Case const cases[] = {
        {"horizontal forward", ScrollingType::HorizontalRightToLeft, 0.5f, false, 0.75f},
        {"horizontal lands exactly on 1 and stays", ScrollingType::HorizontalRightToLeft, 0.75f, false, 1.0f},
        {"horizontal past 1 wraps to 0", ScrollingType::HorizontalRightToLeft, 0.99f, false, 0.0f},
        {"horizontal backwards", ScrollingType::HorizontalLeftToRight, 0.5f, false, 0.25f},
        {"horizontal backwards lands exactly on 0 and stays", ScrollingType::HorizontalLeftToRight, 0.25f, false, 0.0f},
        {"horizontal below 0 wraps to 1", ScrollingType::HorizontalLeftToRight, 0.01f, false, 1.0f},
        {"vertical forward", ScrollingType::VerticalTopToBottom, 0.25f, true, 0.5f},
        {"vertical past 1 wraps to 0", ScrollingType::VerticalTopToBottom, 0.8f, true, 0.0f},
        {"vertical backwards below 0 wraps to 1", ScrollingType::VerticalBottomToTop, 0.1f, true, 1.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QRectF const rect = c.vertical ? quarter.verticalRect : quarter.horizontalRect;
        int const speed = c.vertical ? 1000 : 500;
        Drawn const drawn = drawOnce(rect, QStringLiteral("Ticker"), c.type, Alignment::Left, c.position, speed);
        EXPECT_FLOAT_EQ(drawn.position, c.expected);
        // Whatever was drawn stays inside the rectangle.
        QRect const ink = inkBounds(drawn.image);
        if (!ink.isNull()) {
            EXPECT_TRUE(rect.toAlignedRect().contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width();
        }
    }
}

TEST(DrawTextScrolling, StillAndUnknownTypesLeaveThePositionAlone)
{
    QRectF const rect(10, 10, 380, 100);
    // Type 0: drawn once, aligned, the position neither read nor moved.
    Drawn const still = drawOnce(rect, QStringLiteral("Still"), ScrollingType::None, Alignment::Right, 0.7f, 500);
    EXPECT_FLOAT_EQ(still.position, 0.7f);
    QRect const ink = inkBounds(still.image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.right(), rect.right(), 4);
    test_support::keepPicture(still.image, QStringLiteral("draw_text_still_right"));

    for (int value : {5, 6, -1, 1000}) {
        SCOPED_TRACE(value);
        Drawn const none =
            drawOnce(rect, QStringLiteral("Nothing"), static_cast<ScrollingType>(value), Alignment::Left, 0.4f, 500);
        EXPECT_FLOAT_EQ(none.position, 0.4f);
        EXPECT_TRUE(inkBounds(none.image).isNull());
    }
}

TEST(DrawTextScrolling, StoredTypesReadBack)
{
    struct Case
    {
        int stored;
        ScrollingType read;
    };
    Case const cases[] = {{0, ScrollingType::None},
                          {1, ScrollingType::HorizontalRightToLeft},
                          {2, ScrollingType::VerticalTopToBottom},
                          {3, ScrollingType::HorizontalLeftToRight},
                          {4, ScrollingType::VerticalBottomToTop},
                          {5, ScrollingType::None},
                          {-1, ScrollingType::None},
                          {std::numeric_limits<int>::min(), ScrollingType::None},
                          {std::numeric_limits<int>::max(), ScrollingType::None}};
    for (Case const& c : cases) {
        EXPECT_EQ(intToScrollingType(c.stored), c.read) << c.stored;
        if (c.stored >= 0 && c.stored <= 4) {
            EXPECT_EQ(scrollingTypeToInt(intToScrollingType(c.stored)), c.stored);
        }
    }
}

TEST(DrawTextScrolling, AlignmentZeroHasNoFlag)
{
    QRectF const rect(10, 10, 380, 100);
    auto const still = [&](Alignment alignment) {
        return drawOnce(rect, QStringLiteral("Aligned"), ScrollingType::None, alignment, 0.0f, 0).image;
    };
    QImage const none = still(static_cast<Alignment>(0));
    // Qt's own placement with no flag is at the left.
    EXPECT_EQ(none, still(Alignment::Left));
    EXPECT_NE(none, still(Alignment::Center));
    EXPECT_NE(none, still(Alignment::Right));
    QRect const centred = inkBounds(still(Alignment::Center));
    EXPECT_NEAR(centred.center().x(), rect.center().x(), 3);
}

TEST(DrawTextScrolling, HorizontalTickerPlacement)
{
    QRectF const rect(50, 20, 300, 60);
    QString const text = QStringLiteral("HHHH");
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter probePainter(&probe);
    probePainter.setFont(tickerFont());
    double const textWidth = probePainter.fontMetrics().boundingRect(rect.toRect(), Qt::AlignCenter, text).width();
    probePainter.end();

    // At 0 the text stands one pixel right of the rectangle, at 1 one pixel right of its left edge: both unseen.
    for (float position : {0.0f, 1.0f}) {
        Drawn const drawn = drawOnce(rect, text, ScrollingType::HorizontalRightToLeft, Alignment::Left, position, 0);
        EXPECT_TRUE(inkBounds(drawn.image).isNull()) << position;
    }
    // Speed 0 keeps the text in place call after call.
    Drawn const first = drawOnce(rect, text, ScrollingType::HorizontalRightToLeft, Alignment::Left, 0.5f, 0);
    Drawn const second = drawOnce(rect, text, ScrollingType::HorizontalRightToLeft, Alignment::Left, first.position, 0);
    EXPECT_FLOAT_EQ(first.position, 0.5f);
    EXPECT_EQ(first.image, second.image);
    // Half way the text's left edge is at x + width - 0.5 * (width + text width) + 1 ("H" has almost no bearing).
    QRect const ink = inkBounds(first.image);
    double const expectedLeft = rect.x() + rect.width() - 0.5 * (rect.width() + textWidth) + 1.0;
    EXPECT_NEAR(ink.left(), expectedLeft, 3.0);
    test_support::keepPicture(first.image, QStringLiteral("draw_text_ticker_half_way"));
}

TEST(DrawTextScrolling, WideTextIsClippedToTheRectangle)
{
    QRectF const rect(100, 30, 120, 40);
    QString const text = QStringLiteral("A text far wider than the narrow rectangle it runs through");
    for (ScrollingType type : {ScrollingType::HorizontalRightToLeft, ScrollingType::VerticalTopToBottom}) {
        for (float position : {0.2f, 0.5f, 0.8f}) {
            Drawn const drawn = drawOnce(rect, text, type, Alignment::Center, position, 20);
            QRect const ink = inkBounds(drawn.image);
            ASSERT_FALSE(ink.isNull()) << int(type) << " " << position;
            EXPECT_TRUE(rect.toAlignedRect().contains(ink)) << int(type) << " " << position;
            if (position == 0.5f)
                test_support::keepPicture(drawn.image, QStringLiteral("draw_text_clipped_type_%1").arg(int(type)));
        }
    }
    // The clip does not outlive the call: the painter's own clip state comes back.
    QImage image(400, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(tickerFont());
    float position = 0.5f;
    drawText(&painter, rect, text, ScrollingType::HorizontalRightToLeft, Alignment::Left, position, 20);
    EXPECT_FALSE(painter.hasClipping());
}

TEST(DrawTextScrolling, BrokenArgumentsDrawNothingAndKeepAPosition)
{
    // A rectangle with no width (or height) has no share to step by: nothing drawn, the position kept.
    Drawn const flat = drawOnce(QRectF(10, 10, 0, 50), QStringLiteral("Flat"), ScrollingType::HorizontalRightToLeft,
                                Alignment::Left, 0.3f, 20);
    EXPECT_FLOAT_EQ(flat.position, 0.3f);
    EXPECT_TRUE(inkBounds(flat.image).isNull());
    Drawn const low = drawOnce(QRectF(10, 10, 50, 0), QStringLiteral("Low"), ScrollingType::VerticalTopToBottom,
                               Alignment::Left, 0.3f, 20);
    EXPECT_FLOAT_EQ(low.position, 0.3f);

    // A position that arrives broken starts the pass again instead of staying broken.
    Drawn const restarted =
        drawOnce(QRectF(10, 10, 300, 50), QStringLiteral("Again"), ScrollingType::HorizontalRightToLeft,
                 Alignment::Left, std::numeric_limits<float>::quiet_NaN(), 20);
    EXPECT_TRUE(std::isfinite(restarted.position));
    EXPECT_GE(restarted.position, 0.0f);
    EXPECT_LE(restarted.position, 1.0f);

    // The extreme speeds, negated or not, keep the position in 0..1.
    for (int speed : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        for (ScrollingType type : {ScrollingType::HorizontalLeftToRight, ScrollingType::VerticalBottomToTop}) {
            Drawn const fast =
                drawOnce(QRectF(10, 10, 300, 50), QStringLiteral("Fast"), type, Alignment::Left, 0.5f, speed);
            EXPECT_TRUE(fast.position == 0.0f || fast.position == 1.0f) << speed << " " << fast.position;
        }
    }

    // Rectangles of package-sized numbers neither hang nor paint outside the picture.
    for (QRectF const& huge : {QRectF(0, 0, 1e308, 1e308), QRectF(-1e308, -1e308, 1e308, 1e308),
                               QRectF(0, 0, std::numeric_limits<double>::infinity(), 50)}) {
        for (ScrollingType type :
             {ScrollingType::None, ScrollingType::HorizontalRightToLeft, ScrollingType::VerticalTopToBottom}) {
            Drawn const drawn = drawOnce(huge, QStringLiteral("Huge"), type, Alignment::Center, 0.5f, 20);
            EXPECT_TRUE(std::isfinite(drawn.position));
        }
    }
    float position = 0.5f;
    drawText(nullptr, QRectF(0, 0, 10, 10), QStringLiteral("x"), ScrollingType::HorizontalRightToLeft, Alignment::Left,
             position, 20);
    EXPECT_FLOAT_EQ(position, 0.5f);
}

} // namespace draw_text_test
