/*
 * Exercises fill on images built in memory: a pair of rings, a wall of unusual transparent pixels,
 * input that leaves nothing to do, and a long maze. Results are checked pixel by pixel against a
 * copy taken before the call or against known colours, and the reported rectangle against the
 * bounds of the pixels that changed.
 */
#include "libcore/video/paint/commands.h"
#include "tests/support/pictures.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace core::video::paint;

namespace fill_test {

// Gives the stored 32-bit word itself, premultiplied and unconverted, where QImage::pixel() would
// turn a word with zero alpha into plain 0. The image must have a 32-bit format, and x and y must
// lie inside it.
QRgb& rawPixel(QImage& image, int x, int y)
{
    return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
}

// Two antialiased rings on a transparent ground: the inside of each ring is closed off from the outside.
QImage rings()
{
    QImage image(160, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::blue, 3));
    painter.drawEllipse(QRectF(10.5, 10.5, 60, 60));
    painter.drawEllipse(QRectF(90.5, 10.5, 60, 60));
    return image;
}

} // namespace fill_test

using namespace fill_test;

TEST(FloodFill, FillsOnlyTheExactlyMatchingRegion)
{
    QImage image = rings();
    QImage const before = image;
    QRect changed;
    fill(image, QPoint(40, 40), QColor(255, 0, 0, 10), &changed);
    test_support::keepPicture(image, QStringLiteral("fill_inside_ring"));

    // The colour is made opaque; antialiased ring pixels and everything outside the ring stay as they were.
    int filled = 0;
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb const was = before.pixel(x, y);
            QRgb const is = image.pixel(x, y);
            if (was == is)
                continue;
            // Only wholly transparent pixels may change, so a fill that blended into the ring's
            // soft edge would fail here.
            ASSERT_EQ(was, 0u) << x << "," << y;
            ASSERT_EQ(is, qRgb(255, 0, 0)) << x << "," << y;
            box |= QRect(x, y, 1, 1);
            ++filled;
        }
    }
    EXPECT_GT(filled, 2000);
    EXPECT_EQ(changed, box);
    EXPECT_TRUE(QRect(10, 10, 62, 62).contains(box));
    // Every transparent pixel inside the ring was reached.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The ring's inner edge has radius 30 - 1.5 = 28.5; stopping at 27 leaves out the
            // antialiased pixels along it.
            if (QLineF(QPointF(x + 0.5, y + 0.5), QPointF(40.5, 40.5)).length() < 27) {
                ASSERT_EQ(image.pixel(x, y), qRgb(255, 0, 0)) << x << "," << y;
            }
        }
    }
}

TEST(FloodFill, TransparentPixelsWithOtherChannelsAreBorders)
{
    QImage image(20, 5, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A column of "transparent" pixels whose colour channels are not zero.
    for (int y = 0; y < 5; ++y)
        rawPixel(image, 10, y) = 0x00010000;
    QRect changed;
    fill(image, QPoint(2, 2), Qt::green, &changed);
    // Both corners are inclusive: columns 0 to 9 and all five rows, ending just before the wall at
    // column 10.
    EXPECT_EQ(changed, QRect(QPoint(0, 0), QPoint(9, 4)));
    EXPECT_EQ(rawPixel(image, 10, 2), 0x00010000u);
    EXPECT_EQ(rawPixel(image, 11, 2), 0u);
    EXPECT_EQ(rawPixel(image, 9, 4), qRgb(0, 255, 0));
}

TEST(FloodFill, NothingToDo)
{
    struct Case
    {
        char const* name;
        QPoint seed;
        QColor color;
    };
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 0, 255));
    for (Case const& c : {Case{"same colour", QPoint(5, 5), QColor(0, 0, 255)},
                          Case{"same colour, other alpha given", QPoint(5, 5), QColor(0, 0, 255, 3)},
                          Case{"left of the image", QPoint(-1, 5), Qt::red}, Case{"below", QPoint(5, 10), Qt::red}}) {
        QImage copy = image;
        // An arbitrary rectangle that must survive, since fill leaves it unwritten when no pixel
        // changes.
        QRect changed(1, 2, 3, 4);
        fill(copy, c.seed, c.color, &changed);
        EXPECT_EQ(copy, image) << c.name;
        EXPECT_EQ(changed, QRect(1, 2, 3, 4)) << c.name;
    }
    QImage copy = image;
    // The rectangle is optional, so null must be accepted.
    fill(copy, QPoint(0, 0), Qt::red, nullptr);
    EXPECT_EQ(copy.pixel(9, 9), qRgb(255, 0, 0));
}

TEST(FloodFill, SpiralIsFilledWithoutRecursion)
{
    // A one-pixel maze: a long winding corridor, many spans, all reached from the single seed.
    QImage image(401, 401, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 1; y < 400; y += 2) {
        for (int x = 0; x < 401; ++x)
            rawPixel(image, x, y) = qRgb(0, 0, 0);
        // Opens the walls at alternate ends: y = 1 at x = 400, y = 3 at x = 0, and so on, so the
        // way down has to cross the full width of the corridors between them.
        rawPixel(image, (y / 2) % 2 ? 0 : 400, y) = 0;
    }
    fill(image, QPoint(200, 0), Qt::yellow, nullptr);
    for (int y = 0; y < 401; y += 2)
        for (int x = 0; x < 401; ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 0)) << x << "," << y;
}
