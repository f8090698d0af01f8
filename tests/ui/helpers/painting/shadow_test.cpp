/*
 * Checks the shadow and nine-piece pixmap helpers in two ways: by reading the pixels they paint,
 * and by recording which pieces of which pixmap they hand to a painter. Expected shadow alphas
 * come from a mask that the test fills and blurs itself. The recording helpers draw on a device
 * that paints nothing, so geometry and draw order compare exactly and a changed pixmap key reveals
 * a new rendering. The shadow box tests use both ways, as the box stretches one small picture over
 * its rectangle. Painters live in inner scopes, so painting has ended before its result is read.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/painting/recording_device.h"
#include "ui/helpers/painting/bordered_pixmap.h"
#include "ui/helpers/painting/mask_blur.h"
#include "ui/helpers/painting/shadow_box.h"
#include "ui/helpers/painting/shadow_generator.h"

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

// Pixmaps need a GUI application; nothing here is shown.
VZ_USE_TEST_MAIN(gui_application);

namespace {

using painting_test::PixmapDraw;
using painting_test::RecordingDevice;
using ui::helpers::BorderedPixmap;
using ui::helpers::ShadowBox;
using ui::helpers::ShadowGenerator;

// ---- ShadowGenerator

TEST(ShadowGenerator, StrengthZeroGivesTheHardShapeInTheColour)
{
    // The shape is the alpha; the source's own colours do not matter.
    QImage source(4, 3, QImage::Format_ARGB32);
    // The alphas 255, 100 and 0 come with different colours, but only the alphas may reach the
    // shadow: the red pixel has to come out as (10, 20, 30) with alpha 100.
    source.fill(QColor(255, 255, 255, 255));
    source.setPixelColor(0, 0, QColor(255, 0, 0, 100));
    source.setPixelColor(3, 2, QColor(0, 0, 0, 0));

    // A negative strength counts as 0. Even without a blur the picture grows by extraSize, one
    // pixel on each side, so 4 x 3 becomes 6 x 5.
    for (int strength : {0, -2}) {
        QImage const shadow = ShadowGenerator::generateShadow(source, strength, QColor(10, 20, 30));
        EXPECT_EQ(ShadowGenerator::extraSize(strength), 2);
        ASSERT_EQ(shadow.size(), QSize(6, 5)) << strength;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                QRgb const pixel = shadow.pixel(x, y);
                // The shape sits one pixel in: shadow pixel (1, 1) takes the alpha 100 of source
                // pixel (0, 0), and (4, 3) takes the 0 of (3, 2).
                bool const inside = x >= 1 && x <= 4 && y >= 1 && y <= 3;
                int const expected = inside ? qAlpha(source.pixel(x - 1, y - 1)) : 0;
                EXPECT_EQ(qAlpha(pixel), expected) << x << "," << y;
                // The colour is expected in fully transparent pixels too. A premultiplied image
                // would fail here, since it keeps no colour where the alpha is 0.
                EXPECT_EQ(pixel & RGB_MASK, qRgb(10, 20, 30) & RGB_MASK) << x << "," << y;
            }
        }
    }
}

TEST(ShadowGenerator, ABodyOverItsShadowKeepsItsSizeAndShowsTheShadowMovedByTheOffset)
{
    // A 4 x 3 body in the middle of a 10 x 9 image with room round it, its shadow hard (strength 0) and moved down.
    QImage body(10, 9, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the room round the body must be cleared before
    // painting.
    body.fill(Qt::transparent);
    {
        QPainter painter(&body);
        painter.fillRect(3, 3, 4, 3, QColor(Qt::white));
    }
    // The body covers rows 3 to 5, so its shadow, moved down by 2, covers rows 5 to 7 in the same
    // columns.
    QImage const drawn = ShadowGenerator::drawOverShadow(body, 0, QColor(Qt::black), QPoint(0, 2));
    ASSERT_EQ(drawn.size(), body.size());
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 10; ++x) {
            QColor const pixel = drawn.pixelColor(x, y);
            bool const onBody = x >= 3 && x <= 6 && y >= 3 && y <= 5;
            bool const onShadow = x >= 3 && x <= 6 && y >= 5 && y <= 7;
            // Row 5 lies in both ranges, so the order of these tests matters: the body is painted
            // over the shadow and must be white there.
            if (onBody)
                EXPECT_EQ(pixel, QColor(Qt::white)) << x << "," << y;
            else if (onShadow)
                EXPECT_EQ(pixel, QColor(Qt::black)) << x << "," << y;
            else
                EXPECT_EQ(pixel.alpha(), 0) << x << "," << y;
        }
    }
}

TEST(ShadowGenerator, AlphaIsTheBlurredSourceAlphaScaledByTheColoursAlpha)
{
    // A shape with a hole and a soft part, so that the blur has something to mix.
    QImage source(12, 8, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    {
        QPainter painter(&source);
        // Source mode replaces what is there. With the default mode, painting alpha 0 or 90 over
        // opaque pixels would leave them opaque, and there would be neither hole nor soft part.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(1, 1, 10, 6, QColor(0, 0, 0, 255));
        painter.fillRect(4, 3, 2, 2, QColor(0, 0, 0, 0));
        painter.fillRect(8, 1, 3, 6, QColor(0, 0, 0, 90));
    }

    int const strength = 2;
    int const extra = ShadowGenerator::extraSize(strength);
    // Five pixels are added on each side, which turns the 12 x 8 source into a 22 x 18 shadow.
    ASSERT_EQ(extra, 10);
    int const width = 12 + extra;
    int const height = 8 + extra;
    // The mask a shadow should be made of: the given alpha at (extra / 2, extra / 2), blurred.
    int const stride = (width + 3) / 4 * 4;
    // Rows are padded to a multiple of 4 bytes: a width of 22 gives a stride of 24, with two
    // unused bytes at the end of each row. Indexing therefore goes by the stride, not by the
    // width.
    auto blurredMask = [&](auto alphaAt) {
        std::vector<unsigned char> mask(static_cast<size_t>(stride) * height, 0);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 12; ++x)
                mask[(y + extra / 2) * stride + x + extra / 2] = static_cast<unsigned char>(alphaAt(x, y));
        }
        // The blur works in place. As the expectation is built with the library's own blur, the
        // comparison below shows that the generator agrees with that function, not that the blur
        // itself is right; the checks after the loop look at its spread and reach.
        ui::helpers::gauss_blur_mask(mask.data(), stride, width, height, strength);
        return mask;
    };
    std::vector<unsigned char> const mask = blurredMask([&](int x, int y) { return qAlpha(source.pixel(x, y)); });
    // With half the alpha the shape is scaled before the blur: the hard shadow (strength 0) shows it scaled.
    QImage const halfHard = ShadowGenerator::generateShadow(source, 0, QColor(0, 0, 200, 128));
    // Strength 0 shifts the shape by one pixel, so (2, 2) here is source pixel (1, 1), whose alpha
    // 255 becomes 255 * 128 / 255 = 128.
    EXPECT_NEAR(qAlpha(halfHard.pixel(2, 2)), 128, 1);
    // Starts from alphas that are already scaled and rounded, and undoes the one-pixel shift of
    // the hard shadow with x + 1 and y + 1. The exact comparison with the half shadow depends on
    // both.
    std::vector<unsigned char> const halfMask =
        blurredMask([&](int x, int y) { return qAlpha(halfHard.pixel(x + 1, y + 1)); });

    QImage const opaque = ShadowGenerator::generateShadow(source, strength, QColor(200, 0, 0));
    QImage const half = ShadowGenerator::generateShadow(source, strength, QColor(0, 0, 200, 128));
    test_support::keepPicture(opaque, "generated_opaque");
    test_support::keepPicture(half, "generated_half");
    ASSERT_EQ(opaque.size(), QSize(width, height));
    ASSERT_EQ(half.size(), QSize(width, height));
    int blurred = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int const expected = mask[y * stride + x];
            int const alpha = qAlpha(opaque.pixel(x, y));
            EXPECT_EQ(alpha, expected) << x << "," << y;
            EXPECT_EQ(qAlpha(half.pixel(x, y)), halfMask[y * stride + x]) << x << "," << y;
            // Scaling before the blur truncates differently from scaling after it, by a little.
            EXPECT_NEAR(qAlpha(half.pixel(x, y)), expected * 128 / 255.0, 3) << x << "," << y;
            EXPECT_EQ(half.pixel(x, y) & RGB_MASK, qRgb(0, 0, 200) & RGB_MASK);
            // The source holds no alphas but 0, 90 and 255, so a different value can only come
            // from mixing neighbours.
            if (expected != 0 && expected != 255 && expected != 90)
                ++blurred;
        }
    }
    EXPECT_GT(blurred, 100) << "the blur spread nothing";
    // The two boxes (radius 2 each) reach 4 pixels; the shape starts 5 in.
    EXPECT_EQ(qAlpha(opaque.pixel(0, 0)), 0);
    // On the right the shape's last column is 5 + 10 = 15, and a reach of 4 ends at 19, short of
    // column 21.
    EXPECT_EQ(qAlpha(opaque.pixel(width - 1, height / 2)), 0);
}

// ---- BorderedPixmap

std::vector<PixmapDraw> recorded(BorderedPixmap& pixmap, QRect const& rect)
{
    // The device must outlive the painter, hence the inner scope. The return value is a copy,
    // because draws() refers into the device, which is gone once the function returns.
    RecordingDevice device;
    {
        QPainter painter(&device);
        pixmap.draw(&painter, rect);
    }
    return device.draws();
}

// The tests using this look at rectangles, sizes and cache keys, so the fill merely gives the
// pixmap defined content.
QPixmap plainPixmap(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::red);
    return pixmap;
}

// Keeps the draw order, so a single comparison covers the number of pieces, their order and their
// geometry.
std::vector<QRectF> targets(std::vector<PixmapDraw> const& draws)
{
    std::vector<QRectF> rects;
    for (PixmapDraw const& draw : draws)
        rects.push_back(draw.target);
    return rects;
}

// The counterpart for the pixmap's side: these rectangles are in the pixmap's own coordinates.
std::vector<QRectF> sources(std::vector<PixmapDraw> const& draws)
{
    std::vector<QRectF> rects;
    for (PixmapDraw const& draw : draws)
        rects.push_back(draw.source);
    return rects;
}

TEST(BorderedPixmap, DrawsTheNinePiecesInOrderWithFixedBordersAndAStretchedMiddle)
{
    QPixmap const picture = plainPixmap(20, 30);
    BorderedPixmap pixmap(picture);
    // The order is left, top, right, bottom. This leaves a middle of 20 - 2 - 4 = 14 by 30 - 3 - 5
    // = 22 pixels in the pixmap, and of 44 by 52 in the 50 x 60 target.
    pixmap.setBorders(2, 3, 4, 5);
    std::vector<PixmapDraw> const draws = recorded(pixmap, QRect(100, 200, 50, 60));
    ASSERT_EQ(draws.size(), 9u);
    // An equal key means that the pieces are cut from the given pixmap and not from a scaled or
    // repainted one.
    for (PixmapDraw const& draw : draws)
        EXPECT_EQ(draw.pixmapKey, picture.cacheKey());

    // Top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right.
    EXPECT_EQ(sources(draws), (std::vector<QRectF>{{0, 0, 2, 3},
                                                   {2, 0, 14, 3},
                                                   {16, 0, 4, 3}, //
                                                   {0, 3, 2, 22},
                                                   {2, 3, 14, 22},
                                                   {16, 3, 4, 22}, //
                                                   {0, 25, 2, 5},
                                                   {2, 25, 14, 5},
                                                   {16, 25, 4, 5}})); //
    // The target pieces meet without gap or overlap: the right column starts at 100 + 50 - 4 = 146
    // and the bottom row at 200 + 60 - 5 = 255.
    EXPECT_EQ(targets(draws), (std::vector<QRectF>{{100, 200, 2, 3},
                                                   {102, 200, 44, 3},
                                                   {146, 200, 4, 3}, //
                                                   {100, 203, 2, 52},
                                                   {102, 203, 44, 52},
                                                   {146, 203, 4, 52}, //
                                                   {100, 255, 2, 5},
                                                   {102, 255, 44, 5},
                                                   {146, 255, 4, 5}})); //
}

TEST(BorderedPixmap, ATargetSmallerThanItsBordersShrinksThemInProportionAndHasNoMiddle)
{
    BorderedPixmap pixmap(plainPixmap(20, 30));
    pixmap.setBorders(2, 3, 4, 5);

    // 3 pixels for 2 + 4: 1 and 2, nothing in the middle column.
    std::vector<PixmapDraw> const narrow = recorded(pixmap, QRect(0, 0, 3, 60));
    // Two draws in each of three rows instead of nine in all. Only the width is short, so the rows
    // keep their heights of 3, 60 - 3 - 5 = 52 and 5.
    EXPECT_EQ(
        targets(narrow),
        (std::vector<QRectF>{{0, 0, 1, 3}, {1, 0, 2, 3}, {0, 3, 1, 52}, {1, 3, 2, 52}, {0, 55, 1, 5}, {1, 55, 2, 5}}));
    // The pixmap's own pieces keep their borders.
    EXPECT_EQ(narrow.front().source, QRectF(0, 0, 2, 3));
    // Shrinking concerns the target alone: this source piece, 4 wide, is squeezed into 2 pixels.
    EXPECT_EQ(narrow.back().source, QRectF(16, 25, 4, 5));

    // 4 pixels for 3 + 5: 1 and 3.
    std::vector<PixmapDraw> const low = recorded(pixmap, QRect(10, 10, 50, 4));
    // The first border's share is rounded down and the second takes the rest: 4 * 3 / 8 is 1.5, so
    // the top gets 1 and the bottom 3.
    EXPECT_EQ(targets(low),
              (std::vector<QRectF>{
                  {10, 10, 2, 1}, {12, 10, 44, 1}, {56, 10, 4, 1}, {10, 11, 2, 3}, {12, 11, 44, 3}, {56, 11, 4, 3}}));

    // Nothing to cover, nothing drawn.
    EXPECT_TRUE(recorded(pixmap, QRect(0, 0, 0, 60)).empty());
    // A negative size counts as empty; it is not drawn mirrored.
    EXPECT_TRUE(recorded(pixmap, QRect(5, 5, -10, -10)).empty());
}

TEST(BorderedPixmap, WithoutBordersTheWholePixmapIsStretched)
{
    QPixmap const picture = plainPixmap(7, 5);
    BorderedPixmap pixmap(picture);
    std::vector<PixmapDraw> draws = recorded(pixmap, QRect(3, 4, 70, 20));
    // With borders of 0 the eight outer pieces are empty and skipped, which leaves the centre as
    // the single draw.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].source, QRectF(0, 0, 7, 5));
    EXPECT_EQ(draws[0].target, QRectF(3, 4, 70, 20));

    // Negative borders are no borders.
    pixmap.setBorders(-1, -2, -3, -4);
    // Start values other than 0 prove that getBorders writes the zeros.
    int left = 9, top = 9, right = 9, bottom = 9;
    pixmap.getBorders(&left, &top, &right, &bottom);
    EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{0, 0, 0, 0}));
    draws = recorded(pixmap, QRect(3, 4, 70, 20));
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].target, QRectF(3, 4, 70, 20));
}

// Kept outside the tests because qInstallMessageHandler takes a plain function pointer, which
// cannot capture a local list. It has to be cleared before the handler is installed, or messages
// from an earlier use would count.
std::vector<QString> warnings;

void collectWarnings(QtMsgType type, QMessageLogContext const&, QString const& message)
{
    if (type == QtWarningMsg)
        warnings.push_back(message);
}

TEST(BorderedPixmap, BordersLargerThanThePixmapAreWarnedAboutAndSplitItInProportion)
{
    BorderedPixmap pixmap(plainPixmap(10, 8));
    warnings.clear();
    // The handler applies to the whole process, so the previous one is put back right after the
    // calls under test.
    QtMessageHandler const previous = qInstallMessageHandler(collectWarnings);
    // 6 + 9 exceeds the 10 columns. Setting the same borders again warns again, hence two equal
    // messages.
    pixmap.setBorders(6, 1, 9, 1);
    pixmap.setBorders(6, 1, 9, 1);
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings,
              (std::vector<QString>(2, "ui::helpers::BorderedPixmap::setBorders - border size is bigger then size of "
                                       "pixmap.")));

    int left = 0, top = 0, right = 0, bottom = 0;
    pixmap.getBorders(&left, &top, &right, &bottom);
    // The borders are reported as given although they do not fit; the split in proportion shows
    // only in the draws.
    EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{6, 1, 9, 1}));
    // A null pointer skips that side.
    pixmap.getBorders(nullptr, &top, nullptr, nullptr);
    EXPECT_EQ(top, 1);

    // 10 pixels for 6 + 9: the pixmap's columns are 4 and 6 wide with no middle; the target's keep 6 and 9. A
    // middle with nothing of the pixmap in it stays empty rather than being smeared with a border.
    std::vector<PixmapDraw> const draws = recorded(pixmap, QRect(0, 0, 100, 100));
    // 10 * 6 / 15 gives the left border 4 columns and leaves 6 for the right. The rows do fit: 1
    // above, 1 below and 6 between.
    EXPECT_EQ(sources(draws), (std::vector<QRectF>{
                                  {0, 0, 4, 1}, {4, 0, 6, 1}, {0, 1, 4, 6}, {4, 1, 6, 6}, {0, 7, 4, 1}, {4, 7, 6, 1}}));
    // The target has room for both borders, so the right one starts at 100 - 9 = 91, and columns 6
    // to 90 get no draw.
    EXPECT_EQ(targets(draws),
              (std::vector<QRectF>{
                  {0, 0, 6, 1}, {91, 0, 9, 1}, {0, 1, 6, 98}, {91, 1, 9, 98}, {0, 99, 6, 1}, {91, 99, 9, 1}}));

    // Borders that fit say nothing.
    warnings.clear();
    qInstallMessageHandler(collectWarnings);
    // The limit itself is allowed: 5 + 5 fills the 10 columns and 4 + 4 the 8 rows exactly.
    pixmap.setBorders(5, 4, 5, 4);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.empty());
}

TEST(BorderedPixmap, PaintsEachPieceOfThePixmapIntoItsPieceOfTheTarget)
{
    // A 6 x 6 picture of nine 2 x 2 pieces, each its own colour.
    auto pieceColor = [](int column, int row) { return QColor(40 + 100 * column, 40 + 100 * row, 90); };
    QImage picture(6, 6, QImage::Format_ARGB32);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x)
            picture.setPixelColor(x, y, pieceColor(x / 2, y / 2));
    }
    BorderedPixmap pixmap(QPixmap::fromImage(picture));
    pixmap.setBorders(2, 2, 2, 2);

    QImage canvas(24, 16, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        pixmap.draw(&painter, QRect(2, 1, 20, 14));
    }
    test_support::keepPicture(canvas, "bordered_pixmap");

    // The target covers columns 2 to 21 and rows 1 to 14. With borders of 2 the middle piece spans
    // columns 4 to 19 and rows 3 to 12, so points such as (4, 1), (19, 2) and (20, 1) sit right at
    // a seam and catch a shift by one pixel.
    struct Case
    {
        QPoint point;
        int column, row;
    } const cases[] = {
        {{2, 1}, 0, 0},  {{3, 2}, 0, 0},   {{4, 1}, 1, 0},   {{19, 2}, 1, 0},  {{20, 1}, 2, 0},
        {{21, 2}, 2, 0}, {{2, 3}, 0, 1},   {{12, 8}, 1, 1},  {{19, 12}, 1, 1}, {{21, 12}, 2, 1},
        {{2, 13}, 0, 2}, {{12, 14}, 1, 2}, {{21, 14}, 2, 2},
    };
    for (Case const& c : cases)
        EXPECT_EQ(canvas.pixelColor(c.point), pieceColor(c.column, c.row)) << c.point.x() << "," << c.point.y();
    // Outside the target nothing is painted.
    EXPECT_EQ(qAlpha(canvas.pixel(1, 8)), 0);
    // Column 22 and row 15 are the first ones beyond the target, column 1 and row 0 the last ones
    // before it.
    EXPECT_EQ(qAlpha(canvas.pixel(22, 8)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(12, 0)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(12, 15)), 0);
}

TEST(BorderedPixmap, CopiesAreIndependentAndMovedFromObjectsTakeAnAssignment)
{
    QPixmap const picture = plainPixmap(20, 30);
    BorderedPixmap original(picture);
    original.setBorders(2, 3, 4, 5);

    BorderedPixmap copy(original);
    // The original is changed after the copy is made; shared border values would show up as zeros
    // in the copy.
    original.setBorders(0, 0, 0, 0);
    int left = 0, top = 0, right = 0, bottom = 0;
    copy.getBorders(&left, &top, &right, &bottom);
    EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{2, 3, 4, 5}));
    std::vector<PixmapDraw> const copied = recorded(copy, QRect(0, 0, 50, 60));
    ASSERT_EQ(copied.size(), 9u);
    // The pixmap, unlike the borders, may be shared: copies of a QPixmap keep its cache key.
    EXPECT_EQ(copied[0].pixmapKey, picture.cacheKey());
    EXPECT_EQ(copied[4].source, QRectF(2, 3, 14, 22));
    EXPECT_EQ(recorded(original, QRect(0, 0, 50, 60)).size(), 1u);

    BorderedPixmap assigned(plainPixmap(3, 3));
    assigned = copy;
    // The same check for assignment: the source changes afterwards, and the target must keep 2, 3,
    // 4, 5.
    copy.setBorders(1, 1, 1, 1);
    assigned.getBorders(&left, &top, &right, &bottom);
    EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{2, 3, 4, 5}));

    // From here until it is assigned again, assigned is not read, as nothing is promised about a
    // moved-from object's values.
    BorderedPixmap moved(std::move(assigned));
    moved.getBorders(&left, &top, &right, &bottom);
    EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(recorded(moved, QRect(0, 0, 50, 60)).size(), 9u);

    // The moved-from object comes back to life by assignment, by copy or by move.
    assigned = original;
    assigned.getBorders(&left, &top, &right, &bottom);
    EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(recorded(assigned, QRect(0, 0, 50, 60)).size(), 1u);
    BorderedPixmap other(std::move(moved));
    moved = std::move(other);
    EXPECT_EQ(recorded(moved, QRect(0, 0, 50, 60)).size(), 9u);
}

// ---- ShadowBox

TEST(ShadowBox, StartsWithItsDefaultsAndGrowsByHalfTheBlurWindow)
{
    ShadowBox box;
    EXPECT_EQ(box.blurStrength(), 3);
    EXPECT_EQ(box.color(), QColor(0, 0, 0, 20));
    EXPECT_EQ(box.corners(), 0.0);
    EXPECT_EQ(box.shadowMargins(), QMargins(8, 8, 8, 8));
    // The margin of 8 moves the corner from (10, 20) to (2, 12) and adds 16 to each dimension;
    // calcObjectRect takes the same amount off again.
    EXPECT_EQ(box.calcShadowRect(QRect(10, 20, 30, 40)), QRect(2, 12, 46, 56));
    EXPECT_EQ(box.calcObjectRect(QRect(2, 12, 46, 56)), QRect(10, 20, 30, 40));

    box.setBlurStrength(-4);
    EXPECT_EQ(box.blurStrength(), 0);

    // The margin is half of what the blur adds to a picture: strength 2 adds 10 pixels, as
    // extraSize says above, so 5 go on each side. Without blur one pixel remains.
    struct Case
    {
        int strength;
        int margin;
    } const cases[] = {{0, 1}, {1, 3}, {2, 5}, {3, 8}, {5, 13}, {10, 25}};
    // A single pixel, a negative origin and an empty rectangle. The empty one must survive the
    // round trip too: with margin 1 it becomes (4, 4, 2, 2) and then (5, 5, 0, 0) again.
    QRect const objects[] = {QRect(0, 0, 1, 1), QRect(-30, 15, 200, 7), QRect(5, 5, 0, 0)};
    for (Case const& c : cases) {
        box.setBlurStrength(c.strength);
        EXPECT_EQ(box.shadowMargins(), QMargins(c.margin, c.margin, c.margin, c.margin)) << c.strength;
        for (QRect const& object : objects) {
            QRect const shadow = box.calcShadowRect(object);
            EXPECT_EQ(shadow, object.adjusted(-c.margin, -c.margin, c.margin, c.margin)) << c.strength;
            EXPECT_EQ(box.calcObjectRect(shadow), object) << c.strength;
        }
    }
}

// The pixmap the box paints with, as the painter was handed it.
std::vector<PixmapDraw> recorded(ShadowBox& box, QRect const& rect)
{
    RecordingDevice device;
    {
        QPainter painter(&device);
        box.drawShadow(&painter, rect);
    }
    return device.draws();
}

// Painting is what brings a pending change into the picture, so the key is read from a real draw.
// The expectation does not stop the function, so an empty list is handled and gives 0.
qint64 shadowKey(ShadowBox& box)
{
    std::vector<PixmapDraw> const draws = recorded(box, QRect(0, 0, 300, 200));
    EXPECT_EQ(draws.size(), 9u);
    return draws.empty() ? 0 : draws.front().pixmapKey;
}

TEST(ShadowBox, OneSmallPictureStretchedOverAnySize)
{
    ShadowBox box;
    box.setCorners(4.2);
    // Sigma 3: a window of 16; borders of 16 + 5; the rounded square 46 wide, its shadow 62.
    for (QRect const& rect : {QRect(0, 0, 300, 200), QRect(-20, 7, 60, 900)}) {
        std::vector<PixmapDraw> const draws = recorded(box, rect);
        ASSERT_EQ(draws.size(), 9u);
        for (PixmapDraw const& draw : draws)
            EXPECT_EQ(draw.pixmapSize, QSize(62, 62));
        // The corner radius 4.2 is rounded up to 5, which makes the borders 21; 62 - 2 * 21 leaves
        // a middle of 20.
        EXPECT_EQ(draws[0].source, QRectF(0, 0, 21, 21));
        EXPECT_EQ(draws[4].source, QRectF(21, 21, 20, 20));
        EXPECT_EQ(draws[0].target, QRectF(rect.x(), rect.y(), 21, 21));
        // QRect::right() is x + width - 1, so the last 21 columns start at right() - 20: for a
        // width of 300 that is 299 - 20 = 279.
        EXPECT_EQ(draws[8].target, QRectF(rect.right() - 20, rect.bottom() - 20, 21, 21));
    }
}

TEST(ShadowBox, RendersAgainOnlyAfterAParameterChanged)
{
    ShadowBox box;
    box.setColor(QColor(10, 20, 30, 40));
    box.setCorners(6);
    box.setBlurStrength(2);
    qint64 key = shadowKey(box);
    ASSERT_NE(key, 0);
    EXPECT_EQ(shadowKey(box), key) << "a second paint rendered again";

    struct Step
    {
        char const* what;
        std::function<void(ShadowBox&)> set;
        bool renders;
    } const steps[] = {
        {"same colour", [](ShadowBox& b) { b.setColor(QColor(10, 20, 30, 40)); }, false},
        {"same corners", [](ShadowBox& b) { b.setCorners(6); }, false},
        {"same strength", [](ShadowBox& b) { b.setBlurStrength(2); }, false},
        {"other colour", [](ShadowBox& b) { b.setColor(QColor(10, 20, 30, 41)); }, true},
        {"other corners", [](ShadowBox& b) { b.setCorners(6.5); }, true},
        {"other strength", [](ShadowBox& b) { b.setBlurStrength(5); }, true},
        {"negative strength", [](ShadowBox& b) { b.setBlurStrength(-1); }, true},
        {"another negative strength, still 0", [](ShadowBox& b) { b.setBlurStrength(-7); }, false},
        {"strength 0 after a negative one", [](ShadowBox& b) { b.setBlurStrength(0); }, false},
        {"two changes, one render",
         [](ShadowBox& b) {
             b.setCorners(1);
             b.setColor(Qt::black);
         },
         true},
    };
    // The steps build on one another, so their order matters: strength -1 renders because 5 came
    // before it, while -7 and 0 then change nothing.
    for (Step const& step : steps) {
        step.set(box);
        qint64 const now = shadowKey(box);
        if (step.renders)
            EXPECT_NE(now, key) << step.what;
        else
            EXPECT_EQ(now, key) << step.what;
        // The next step is measured against the picture this one left, not against the first.
        key = now;
        EXPECT_EQ(shadowKey(box), key) << step.what << ": rendered again without a change";
    }
}

// The shadow of an object of the size, in a picture of its shadow rectangle.
QImage drawnShadow(ShadowBox& box, QSize object, QString const& name)
{
    QRect const shadowRect = box.calcShadowRect(QRect(QPoint(0, 0), object));
    QImage image(shadowRect.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // The shadow rectangle starts at minus the margin, for example (-10, -10) at strength 4.
        // The shift brings it to (0, 0), so in the picture the object starts at (margin, margin).
        painter.translate(-shadowRect.topLeft());
        box.drawShadow(&painter, shadowRect);
    }
    test_support::keepPicture(image, name);
    return image;
}

TEST(ShadowBox, PaintsASoftShadowRoundTheObjectScaledByTheColoursAlpha)
{
    ShadowBox box;
    // No blur: the object's rectangle in the colour, its alpha as the shadow's.
    box.setBlurStrength(0);
    box.setColor(QColor(0, 0, 255, 128));
    QImage const hard = drawnShadow(box, QSize(30, 20), "shadow_box_hard");
    ASSERT_EQ(hard.size(), QSize(32, 22));
    EXPECT_EQ(qAlpha(hard.pixel(0, 10)), 0);
    EXPECT_EQ(qAlpha(hard.pixel(31, 10)), 0);
    EXPECT_EQ(qAlpha(hard.pixel(15, 21)), 0);
    // The object's four corner pixels and a point inside. The margin of 1 puts the 30 x 20 object
    // at columns 1 to 30 and rows 1 to 20, with hard edges.
    for (QPoint const p : {QPoint(1, 1), QPoint(30, 1), QPoint(1, 20), QPoint(30, 20), QPoint(15, 10)}) {
        EXPECT_NEAR(qAlpha(hard.pixel(p)), 128, 1) << p.x() << "," << p.y();
        EXPECT_EQ(qBlue(hard.pixel(p)), 255);
    }

    // Blurred: transparent at the shadow's edge, full in the middle, rising in between, symmetric.
    box.setBlurStrength(4);
    box.setColor(Qt::black);
    QImage const square = drawnShadow(box, QSize(60, 50), "shadow_box_soft");
    int const m = box.shadowMargins().left();
    ASSERT_EQ(m, 10);
    QPoint const middle(m + 30, m + 25);
    EXPECT_EQ(qAlpha(square.pixel(middle)), 255);
    EXPECT_EQ(qAlpha(square.pixel(0, middle.y())), 0);
    // Starts below any alpha, so that the transparent first column passes. Equal neighbours are
    // allowed, because the shadow is flat at both ends of the slope.
    int previous = -1;
    for (int x = 0; x <= middle.x(); ++x) {
        int const alpha = qAlpha(square.pixel(x, middle.y()));
        EXPECT_GE(alpha, previous) << "at " << x;
        previous = alpha;
    }
    // At a straight edge about half of the blur window lies on the object, so the alpha should be
    // somewhere near half of 255; the bounds are wide on purpose.
    int const atEdge = qAlpha(square.pixel(m, middle.y()));
    EXPECT_GT(atEdge, 60);
    EXPECT_LT(atEdge, 200);
    // Column 80 - 1 - 10 = 69 is the object's last one, the mirror image of column 10.
    EXPECT_EQ(qAlpha(square.pixel(square.width() - 1 - m, middle.y())), atEdge);
    EXPECT_EQ(qAlpha(square.pixel(middle.x(), m)), atEdge);

    // Rounded corners take shadow away at the corner and nowhere else.
    box.setCorners(12);
    QImage const rounded = drawnShadow(box, QSize(60, 50), "shadow_box_rounded");
    EXPECT_LT(qAlpha(rounded.pixel(m + 1, m + 1)), qAlpha(square.pixel(m + 1, m + 1)) - 40);
    EXPECT_EQ(qAlpha(rounded.pixel(middle)), 255);
    // The rounding ends 12 pixels from the corner and the blur carries it at most 10 further. This
    // row is 25 pixels down, so the edge should look as it did with square corners.
    EXPECT_NEAR(qAlpha(rounded.pixel(m, middle.y())), atEdge, 2);

    // Half the alpha, half the shadow.
    box.setColor(QColor(0, 0, 0, 128));
    QImage const faint = drawnShadow(box, QSize(60, 50), "shadow_box_rounded_half");
    for (int x = 0; x <= middle.x(); ++x)
        EXPECT_NEAR(qAlpha(faint.pixel(x, middle.y())), qAlpha(rounded.pixel(x, middle.y())) * 128 / 255.0, 2) << x;
}

} // namespace
