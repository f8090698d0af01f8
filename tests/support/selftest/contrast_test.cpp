#include "tests/support/contrast.h"
#include "tests/support/test_main.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <sstream>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using test_support::contrastRatio;
using test_support::differingPixels;
using test_support::inkOnGround;
using test_support::meanContrast;
using test_support::measureTextContrast;
using test_support::overGround;
using test_support::peakContrast;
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

// The reading of an area is the text measure under the names the legibility tests print: a failing check says
// which ink on which ground read how well.
TEST(Reading, IsTheTextMeasureAndPrintsItself)
{
    QImage image = ground(QColor("#FFFFFF"));
    drawText(image, QColor("#767676"), 24);
    auto const measured = measureTextContrast(image, image.rect());
    auto const reading = test_support::readArea(image, image.rect());
    EXPECT_EQ(reading.ground, measured.background);
    EXPECT_EQ(reading.ink, measured.text);
    EXPECT_DOUBLE_EQ(reading.ratio, measured.ratio);
    std::ostringstream printed;
    printed << test_support::Reading{QColor("#767676"), QColor("#FFFFFF"), 4.5};
    EXPECT_EQ(printed.str(), "#ffffff on #767676 reads 4.5:1");
}

// Unlike the text measure, a lone pixel is ink: a one-pixel mark counts in full. The ground is the most frequent
// colour unless one is given, which lets a mark that covers most of its box be read against the colour around it.
TEST(InkOnGround, LonePixelsAndAGivenGround)
{
    QImage image = ground(QColor("#FFFFFF"), QSize(10, 10));
    image.setPixelColor(3, 3, QColor("#000000"));
    image.setPixelColor(6, 6, QColor("#767676"));
    auto const lone = inkOnGround(image);
    EXPECT_EQ(lone.ground, QColor("#FFFFFF"));
    EXPECT_EQ(lone.ink, QColor("#000000"));
    EXPECT_NEAR(lone.ratio, 21.0, 0.01);
    EXPECT_EQ(lone.inkPixels, 2);
    EXPECT_EQ(lone.describe(), "ink #000000 on #ffffff, 21.00:1");
    EXPECT_EQ(inkOnGround(image, QRect(5, 5, 5, 5)).ink, QColor("#767676")) << "inside the rectangle only";

    // A grey mark filling all but a border of its box: by the vote it would be the ground.
    QImage mark = ground(QColor("#313538"), QSize(10, 10));
    QPainter(&mark).fillRect(QRect(1, 1, 8, 8), QColor("#D5D5D6"));
    EXPECT_EQ(inkOnGround(mark).ground, QColor("#D5D5D6"));
    auto const given = inkOnGround(mark, mark.rect(), QColor("#313538"));
    EXPECT_EQ(given.ground, QColor("#313538"));
    EXPECT_EQ(given.ink, QColor("#D5D5D6"));
    EXPECT_EQ(given.inkPixels, 64);

    // Nothing to read: no area, or only ground.
    EXPECT_DOUBLE_EQ(inkOnGround(mark, QRect(50, 50, 5, 5)).ratio, 1.0);
    EXPECT_EQ(inkOnGround(ground(Qt::white, QSize(4, 4))).inkPixels, 0);
}

// The whole-picture measures of a control's look: the mean falls as a part of the picture fades towards the
// ground, the peak follows the strongest pixel alone.
TEST(PictureContrast, MeanAndPeakAgainstAGround)
{
    QColor const window("#313538");
    QImage picture = ground(window, QSize(10, 10));
    EXPECT_DOUBLE_EQ(meanContrast(picture, window), 1.0);
    EXPECT_DOUBLE_EQ(peakContrast(picture, window), 1.0);
    QPainter(&picture).fillRect(QRect(0, 0, 10, 5), Qt::white);
    double const half = (contrastRatio(Qt::white, window) + 1.0) / 2;
    EXPECT_NEAR(meanContrast(picture, window), half, 1e-9);
    EXPECT_NEAR(peakContrast(picture, window), contrastRatio(Qt::white, window), 1e-9);

    QImage faded = picture;
    QPainter(&faded).fillRect(QRect(0, 0, 10, 5), QColor("#989898"));
    EXPECT_LT(meanContrast(faded, window), meanContrast(picture, window));
    EXPECT_LT(peakContrast(faded, window), peakContrast(picture, window));
    faded.setPixelColor(9, 9, Qt::white);
    EXPECT_NEAR(peakContrast(faded, window), contrastRatio(Qt::white, window), 1e-9) << "one pixel is the peak";
    EXPECT_DOUBLE_EQ(meanContrast(QImage(), window), 0.0) << "an empty picture";
}

// Two looks differ where a channel moved by more than two levels; a rounding step of two does not count, and
// pictures of different sizes are wholly different.
TEST(DifferingPixels, CountsChangesBeyondARoundingStep)
{
    QImage const rest = ground(QColor("#313538"), QSize(10, 10));
    QImage look = rest;
    EXPECT_EQ(differingPixels(rest, look), 0);
    look.setPixelColor(0, 0, QColor(0x33, 0x35, 0x38));
    look.setPixelColor(3, 0, QColor(0x33, 0x37, 0x3A));
    EXPECT_EQ(differingPixels(rest, look), 0) << "two levels, in one channel or in all";
    look.setPixelColor(1, 0, QColor(0x31, 0x35, 0x3B));
    look.setPixelColor(2, 0, QColor(0x31, 0x32, 0x38));
    EXPECT_EQ(differingPixels(rest, look), 2) << "three levels up or down";
    EXPECT_EQ(differingPixels(rest, ground(QColor("#313538"), QSize(10, 9))), 100);
}

// A translucent picture laid over the ground shows the ground through what it leaves see-through.
TEST(OverGround, SeeThroughShowsTheGround)
{
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixelColor(0, 0, QColor("#D5D5D6"));
    picture.setPixelColor(1, 0, QColor(255, 255, 255, 128));
    QImage const seen = overGround(picture, QColor("#000000"));
    EXPECT_EQ(seen.size(), picture.size());
    EXPECT_EQ(seen.pixelColor(0, 0), QColor("#D5D5D6"));
    EXPECT_EQ(seen.pixelColor(3, 3), QColor("#000000"));
    EXPECT_NEAR(seen.pixelColor(1, 0).red(), 128, 1);
    EXPECT_EQ(seen.pixelColor(1, 0).alpha(), 255);
}

} // namespace
