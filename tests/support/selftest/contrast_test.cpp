#include "tests/support/contrast.h"
#include "tests/support/test_main.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using test_support::contrastRatio;
using test_support::measureTextContrast;
using test_support::pictureDifference;

QImage ground(QColor const& color, QSize const& size = QSize(120, 40))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

void drawText(QImage& image, QColor const& color, int pixelSize)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font;
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Readable"));
}

// Known pairs, with the boundaries the rules sit on: #767676 is the lightest grey that passes 4.5:1 on white and
// #777777 already fails it; #949494 passes 3:1 on white and #959595 fails it.
TEST(ContrastRatio, KnownColourPairs)
{
    struct Case
    {
        char const* first;
        char const* second;
        double ratio;
    } const cases[] = {
        {"#FFFFFF", "#000000", 21.0},  {"#767676", "#FFFFFF", 4.54}, {"#777777", "#FFFFFF", 4.48},
        {"#959595", "#FFFFFF", 2.995}, {"#4094F7", "#FFFFFF", 3.09}, {"#D5D5D6", "#181A1B", 11.91},
        {"#808080", "#808080", 1.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " on " + c.second);
        EXPECT_NEAR(contrastRatio(QColor(c.first), QColor(c.second)), c.ratio, 0.01);
        EXPECT_DOUBLE_EQ(contrastRatio(QColor(c.first), QColor(c.second)),
                         contrastRatio(QColor(c.second), QColor(c.first)));
    }
    EXPECT_LT(contrastRatio(QColor("#777777"), Qt::white), 4.5);
    EXPECT_GE(contrastRatio(QColor("#767676"), Qt::white), 4.5);
    EXPECT_LT(contrastRatio(QColor("#959595"), Qt::white), 3.0);
    EXPECT_GE(contrastRatio(QColor("#949494"), Qt::white), 3.0);
}

// Anti-aliased text measures as its colour on its ground, small or large, dark on light or light on dark: the
// faint edges of the glyphs do not pull the measure down. Text as small as 9 pixels has strokes thinner than a
// pixel, whose strongest pixel does not reach the text's colour: it measures somewhat less, never more.
TEST(TextContrast, AntiAliasedTextMeasuresItsOwnColours)
{
    struct Case
    {
        char const* text;
        char const* background;
        int pixelSize;
        double shortfall; // how much lower than the colours' ratio the measure may be, as a share of it
    } const cases[] = {
        {"#767676", "#FFFFFF", 11, 0.03}, {"#767676", "#FFFFFF", 24, 0.03}, {"#D5D5D6", "#181A1B", 12, 0.03},
        {"#989898", "#313538", 12, 0.03}, {"#FFFFFF", "#4094F7", 12, 0.03}, {"#000000", "#FFFFFF", 9, 0.15},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " on " + c.background + " at " + std::to_string(c.pixelSize) + " px");
        QImage image = ground(QColor(c.background));
        drawText(image, QColor(c.text), c.pixelSize);
        auto const measured = measureTextContrast(image, image.rect());
        EXPECT_EQ(measured.background, QColor(c.background));
        double const expected = contrastRatio(QColor(c.text), QColor(c.background));
        EXPECT_LE(measured.ratio, expected + 1e-9);
        EXPECT_GE(measured.ratio, expected * (1.0 - c.shortfall));
        EXPECT_GT(measured.inkPixels, 20);
    }
}

// A background split by a faint gradient is still one colour, taken as the mean of its pixels; the stronger
// anti-aliased text on it is still the text.
TEST(TextContrast, FaintGradientIsOneBackground)
{
    QImage image(120, 40, QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            image.setPixelColor(x, y, QColor(0x30 + (x % 4), 0x34 + (x % 4), 0x38));
    drawText(image, Qt::white, 12);
    auto const measured = measureTextContrast(image, image.rect());
    EXPECT_LE(std::abs(measured.background.red() - 0x31), 2);
    EXPECT_NEAR(measured.ratio, contrastRatio(Qt::white, QColor(0x31, 0x35, 0x38)), 0.3);
}

// Two stray dark pixels (a frame's corner caught by the rectangle) do not make faint text readable, and a
// rectangle of ground alone measures 1.
TEST(TextContrast, StrayPixelsAndEmptyGround)
{
    QImage image = ground(Qt::white);
    drawText(image, QColor("#C0C0C0"), 12);
    image.setPixelColor(0, 0, Qt::black);
    image.setPixelColor(119, 39, Qt::black);
    auto const measured = measureTextContrast(image, image.rect());
    EXPECT_NEAR(measured.ratio, contrastRatio(QColor("#C0C0C0"), Qt::white), 0.1);

    QImage const empty = ground(QColor("#313538"));
    auto const blank = measureTextContrast(empty, QRect(10, 10, 30, 10));
    EXPECT_DOUBLE_EQ(blank.ratio, 1.0);
    EXPECT_EQ(blank.inkPixels, 0);
    EXPECT_DOUBLE_EQ(measureTextContrast(empty, QRect(500, 500, 10, 10)).ratio, 1.0) << "outside the picture";
}

// A translucent window's see-through pixels are neither its ground nor its ink: on a card half see-through, the
// card's own colour is the ground and its text the ink, and a wholly see-through area reads 1.
TEST(TextContrast, SeeThroughPixelsAreNotRead)
{
    QImage image(120, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(QRect(0, 0, 120, 16), QColor("#252829"));
    QPainter(&image).fillRect(QRect(10, 4, 30, 2), QColor("#D5D5D6"));
    auto const measured = measureTextContrast(image, image.rect());
    EXPECT_EQ(measured.background, QColor("#252829"));
    EXPECT_NEAR(measured.ratio, contrastRatio(QColor("#D5D5D6"), QColor("#252829")), 0.01);
    EXPECT_DOUBLE_EQ(measureTextContrast(image, QRect(0, 20, 120, 20)).ratio, 1.0);
}

// Only the rectangle is measured: dark text beside it does not count.
TEST(TextContrast, MeasuresInsideTheRectangleOnly)
{
    QImage image = ground(Qt::white, QSize(200, 40));
    QPainter(&image).fillRect(QRect(150, 10, 40, 20), Qt::black);
    EXPECT_DOUBLE_EQ(measureTextContrast(image, QRect(0, 0, 140, 40)).ratio, 1.0);
    EXPECT_NEAR(measureTextContrast(image, QRect(100, 0, 100, 40)).ratio, 21.0, 0.01);
}

TEST(PictureDifference, CountsChangedPixelsAboveTheThreshold)
{
    QImage const a = ground(QColor("#313538"), QSize(20, 10));
    QImage b = a;
    EXPECT_EQ(pictureDifference(a, b, a.rect()).differing, 0);
    EXPECT_EQ(pictureDifference(a, b, a.rect()).total, 200);

    // A small shift of colour over the whole picture is below the threshold; a block of a new colour is counted.
    b.fill(QColor("#34383B"));
    EXPECT_EQ(pictureDifference(a, b, a.rect()).differing, 0);
    EXPECT_EQ(pictureDifference(a, b, a.rect()).largestChange, 3);
    QPainter(&b).fillRect(QRect(0, 0, 5, 4), QColor("#4094F7"));
    auto const difference = pictureDifference(a, b, a.rect());
    EXPECT_EQ(difference.differing, 20);
    EXPECT_DOUBLE_EQ(difference.fraction(), 0.1);
    EXPECT_EQ(pictureDifference(a, b, QRect(10, 0, 10, 10)).differing, 0) << "the block is outside";
    EXPECT_EQ(pictureDifference(a, b, QRect(15, 5, 10, 5)).differing, 25) << "beyond the pictures counts";
}

} // namespace
