#include "ui/common/text_renderers/plain_text_renderer.h"

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/text_renderers/text_pictures.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>
#include <QVector>

#include <algorithm>

VZ_USE_TEST_MAIN(gui_application);

using test_support::alphaAt;
using test_support::blockFont;
using test_support::blocks;
using test_support::pictureOf;
using ui::common::PlainTextRenderer;

namespace {

// The fade length: 20 points, pixels at the 72 DPI the test runs at.
int const fadeLength = 20;

QImage rendered(PlainTextRenderer& text, QSize const& size)
{
    return pictureOf(size, [&](QPainter* painter) { text.render(painter, QRect(QPoint(0, 0), size)); });
}

TEST(PlainText, NothingIsDrawnForAnEmptyTextOrAnEmptyRectangle)
{
    PlainTextRenderer text;
    text.setColor(Qt::red);
    text.setFont(blockFont());
    QImage const empty = rendered(text, QSize(50, 30));
    EXPECT_EQ(empty, pictureOf(QSize(50, 30), [](QPainter*) {}));

    text.setText(blocks(2));
    QImage image = pictureOf(QSize(50, 30), [&](QPainter* painter) { text.render(painter, QRect(0, 0, 0, 30)); });
    EXPECT_EQ(image, empty);
    text.render(nullptr, QRect(0, 0, 50, 30));
    EXPECT_NE(rendered(text, QSize(50, 30)), empty);
}

TEST(PlainText, AlignmentIsCompletedWithLeftAndTop)
{
    struct
    {
        Qt::Alignment given;
        Qt::Alignment stored;
    } const cases[] = {
        {Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter},
        {Qt::Alignment(), Qt::AlignLeft | Qt::AlignTop},
        {Qt::AlignRight, Qt::AlignRight | Qt::AlignTop},
        {Qt::AlignCenter, Qt::AlignCenter},
        {Qt::AlignJustify | Qt::AlignBaseline, Qt::AlignJustify | Qt::AlignBaseline},
        {Qt::AlignAbsolute, Qt::AlignAbsolute | Qt::AlignTop},
    };
    for (auto const& c : cases) {
        PlainTextRenderer text;
        text.setAlignment(c.given);
        EXPECT_EQ(text.alignment(), c.stored) << int(c.given);
    }
}

TEST(PlainText, BoundingSizeIsTheFontsMeasure)
{
    PlainTextRenderer text;
    text.setFont(blockFont());
    text.setText(QStringLiteral("two words"));
    QFontMetrics const metrics(blockFont());
    EXPECT_EQ(text.boundingSize(-1).height(), metrics.height());
    text.setWordWrap(true);
    EXPECT_GT(text.boundingSize(20).height(), text.boundingSize(-1).height());
    EXPECT_EQ(text.boundingSize(20),
              metrics
                  .boundingRect(QRect(0, 0, 20, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                QStringLiteral("two words"))
                  .size());
}

// The program's application font turns kerning off, and a painter takes what a font leaves unset from it: the
// measure must be of the unkerned line as drawn, or a picture made as wide as measured cuts off the last letter.
TEST(PlainText, AKernedLineIsMeasuredAsDrawnWithTheApplicationsKerningOff)
{
    QFont const before = QGuiApplication::font();
    QFont application = before;
    application.setKerning(false);
    QGuiApplication::setFont(application);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    QString const line = QStringLiteral("AVAWAY To Ty LT");
    QFont kerned = font;
    kerned.setKerning(true);
    ASSERT_LT(QFontMetrics(kerned).horizontalAdvance(line), QFontMetrics(font.resolve(application)).horizontalAdvance(line))
        << "the line must have kerned pairs for this to show anything";

    PlainTextRenderer text;
    text.setFont(font);
    text.setColor(Qt::black);
    text.setText(line);
    QSize const measured = text.boundingSize(-1);
    // The rightmost column with ink: as drawn in the measured place, and as a painter draws the line with room to
    // spare.
    auto const inkEnd = [](QImage const& picture) {
        int last = -1;
        for (int x = 0; x < picture.width(); ++x)
            for (int y = 0; y < picture.height(); ++y)
                if (alphaAt(picture, x, y) > 0)
                    last = x;
        return last;
    };
    QSize const roomy(measured.width() + 40, measured.height());
    QImage const inPlace = pictureOf(roomy, [&](QPainter* painter) { text.render(painter, QRect(QPoint(), measured)); });
    QImage const free = pictureOf(roomy, [&](QPainter* painter) {
        painter->setFont(font);
        painter->drawText(QRect(QPoint(), roomy), Qt::AlignLeft | Qt::AlignTop, line);
    });
    QGuiApplication::setFont(before);
    EXPECT_EQ(inkEnd(inPlace), inkEnd(free)) << "measured " << measured.width();
    EXPECT_LT(inkEnd(free), measured.width());
}

// The text drawn whole, with the same alignment: the glyphs' own alpha, which a fade multiplies. Only pixels solid
// there, together with their neighbours, tell the fade; the text's antialiased ends do not.
QImage wholeText(QString const& content, Qt::Alignment alignment)
{
    PlainTextRenderer whole;
    whole.setFont(blockFont());
    whole.setText(content);
    whole.setAlignment(alignment);
    return rendered(whole, whole.boundingSize(-1));
}

bool solidAround(QImage const& image, int x, int y)
{
    for (int i = std::max(x - 1, 0); i <= std::min(x + 1, image.width() - 1); ++i)
        if (alphaAt(image, i, y) != 255)
            return false;
    return true;
}

// A solid text twice as wide as its room, drawn with each horizontal alignment: the alpha along its middle row.
struct Overflow
{
    Qt::Alignment alignment;
    bool fadeAtLeft;
    bool fadeAtRight;
    char const* name;
};

class PlainTextFade : public ::testing::TestWithParam<Overflow>
{
};

TEST_P(PlainTextFade, OverflowingTextFadesAtTheEdgesItCrosses)
{
    Overflow const& c = GetParam();
    PlainTextRenderer text;
    text.setFont(blockFont());
    text.setColor(QColor(20, 120, 220));
    text.setText(blocks(20));
    text.setAlignment(c.alignment | Qt::AlignVCenter);
    QSize const full = text.boundingSize(-1);
    int const width = full.width() / 2;
    QImage const image = rendered(text, QSize(width, full.height()));
    test_support::keepPicture(image, QStringLiteral("plain_fade_%1").arg(c.name));
    QImage const whole = wholeText(text.text(), text.alignment());
    // Where the text starts in the picture: at the left, before it by the overflow, or by half of it.
    int const offset = c.fadeAtLeft && c.fadeAtRight ? (width - full.width()) / 2
                       : c.fadeAtLeft                ? width - full.width()
                                                     : 0;
    int const row = full.height() / 2;
    int solid = 0;
    for (int x = 0; x < width; ++x) {
        if (!solidAround(whole, x - offset, row))
            continue;
        ++solid;
        // The gradient at the pixel's centre.
        double expected = 1.0;
        if (c.fadeAtRight)
            expected = std::min(expected, (width - x - 0.5) / fadeLength);
        if (c.fadeAtLeft)
            expected = std::min(expected, (x + 0.5) / fadeLength);
        EXPECT_NEAR(alphaAt(image, x, row), expected * 255, 3) << "x " << x;
        // The colour is the text's wherever it shows fully.
        if (expected == 1.0) {
            EXPECT_EQ(image.pixelColor(x, row), QColor(20, 120, 220)) << "x " << x;
        }
    }
    EXPECT_GT(solid, width / 2);
    EXPECT_FALSE(text.isRenderedTextElided());
}

INSTANTIATE_TEST_SUITE_P(Alignments, PlainTextFade,
                         ::testing::Values(Overflow{Qt::AlignLeft, false, true, "left"},
                                           Overflow{Qt::AlignRight, true, false, "right"},
                                           Overflow{Qt::AlignHCenter, true, true, "centre"}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(PlainText, LeftAlignedOverflowShowsTheBeginningAndRightAlignedTheEnd)
{
    // A text of two halves told apart by their glyphs: blocks first, then light shade glyphs.
    PlainTextRenderer text;
    text.setFont(blockFont());
    text.setText(blocks(10) + QString(10, QChar(0x2591)));
    QSize const full = text.boundingSize(-1);
    int const width = full.width() / 2;
    int const row = full.height() / 2;
    QImage const left = rendered(text, QSize(width, full.height()));
    text.setAlignment(Qt::AlignRight);
    QImage const right = rendered(text, QSize(width, full.height()));
    // Away from the fades, the blocks are solid and the shade is not.
    auto const meanAlpha = [&](QImage const& image) {
        int sum = 0;
        for (int x = width / 2 - 10; x < width / 2 + 10; ++x)
            sum += alphaAt(image, x, row);
        return sum / 20;
    };
    EXPECT_EQ(meanAlpha(left), 255);
    EXPECT_LT(meanAlpha(right), 160);
    test_support::keepPicture(right, QStringLiteral("plain_fade_right_shows_the_end"));
}

TEST(PlainText, ANarrowCentredTextFadesBothWaysToAReducedPeak)
{
    PlainTextRenderer text;
    text.setFont(blockFont());
    text.setText(blocks(5));
    text.setAlignment(Qt::AlignCenter);
    int const height = text.boundingSize(-1).height();
    QImage const image = rendered(text, QSize(10, height));
    test_support::keepPicture(image, QStringLiteral("plain_fade_narrow_centre"));
    QImage const whole = wholeText(text.text(), text.alignment());
    int const offset = (10 - whole.width()) / 2;
    // The two fades meet in the middle at the alpha they reach there, (10 * 255 / 20) / 2.
    int const peak = (10 * 255 / fadeLength) / 2;
    int solid = 0;
    for (int x = 0; x < 10; ++x) {
        if (!solidAround(whole, x - offset, height / 2))
            continue;
        ++solid;
        EXPECT_NEAR(alphaAt(image, x, height / 2), std::min(x + 0.5, 10 - x - 0.5) / 5 * peak, 3) << "x " << x;
    }
    EXPECT_GE(solid, 6);
}

TEST(PlainText, ElideModeCutsTheTextWithAnEllipsis)
{
    PlainTextRenderer text;
    text.setFont(blockFont());
    text.setText(QStringLiteral("A text too long for its place"));
    text.setHUnboundMode(PlainTextRenderer::Elide);
    int const width = text.boundingSize(-1).width() / 2;
    QImage const image = rendered(text, QSize(width, 30));
    test_support::keepPicture(image, QStringLiteral("plain_elided"));
    EXPECT_TRUE(text.isRenderedTextElided());
    // No fade: the last glyphs drawn are as solid as the first.
    int rightmostSolid = 0;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < 30; ++y)
            if (alphaAt(image, x, y) == 255)
                rightmostSolid = x;
    EXPECT_GT(rightmostSolid, width - fadeLength);

    text.setText(QStringLiteral("Short"));
    rendered(text, QSize(width, 30));
    EXPECT_FALSE(text.isRenderedTextElided());
}

TEST(PlainText, WrappedTextTallerThanItsPlaceFadesAtTheBottomInEitherMode)
{
    for (auto const mode : {PlainTextRenderer::Fade, PlainTextRenderer::Elide}) {
        SCOPED_TRACE(int(mode));
        PlainTextRenderer text;
        text.setFont(blockFont());
        text.setWordWrap(true);
        text.setHUnboundMode(mode);
        text.setText(QVector<QString>(8, blocks(3)).toList().join(QLatin1Char(' ')));
        int const width = text.boundingSize(-1).width() / 3;
        QSize const wrapped = text.boundingSize(width);
        int const height = wrapped.height() / 2;
        ASSERT_GT(height, 2 * fadeLength);
        QImage const image = rendered(text, QSize(width, height));
        test_support::keepPicture(
            image, QStringLiteral("plain_wrapped_%1").arg(mode == PlainTextRenderer::Fade ? "fade" : "elide"));
        EXPECT_EQ(alphaAt(image, 2, 2), 255);
        // Solid glyph rows near the bottom edge are faded to the gradient's value there.
        for (int y = height - fadeLength / 2; y < height; ++y) {
            int strongest = 0;
            for (int x = 0; x < width; ++x)
                strongest = std::max(strongest, alphaAt(image, x, y));
            EXPECT_LE(strongest, (height - y + 0.5) / fadeLength * 255 + 4) << "y " << y;
        }
    }
}

TEST(PlainText, TheCacheIsRemadeOnlyForChanges)
{
    PlainTextRenderer text;
    text.setFont(blockFont());
    text.setText(blocks(3));
    text.setColor(Qt::red);
    QImage const red = rendered(text, QSize(100, 30));
    EXPECT_EQ(rendered(text, QSize(100, 30)), red);
    text.setColor(Qt::blue);
    QImage const blue = rendered(text, QSize(100, 30));
    EXPECT_NE(blue, red);
    EXPECT_EQ(blue.pixelColor(5, 15), QColor(Qt::blue));
    text.setColor(Qt::red);
    EXPECT_EQ(rendered(text, QSize(100, 30)), red);
}

} // namespace
