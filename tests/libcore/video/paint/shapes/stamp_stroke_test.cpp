#include "libcore/video/paint/stamp_stroke.h"
#include "tests/support/blocking_fifo.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"

#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace core::video::paint;

namespace stamp_stroke_test {

// 460 pixels wide: the pen width in pixels is twice the weight.
QSize const bufferSize(460, 260);

QByteArray const redSquare = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
                             "<rect width='10' height='10' fill='#ff0000'/></svg>";
QByteArray const blueDisc = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
                            "<circle cx='5' cy='5' r='5' fill='#0000ff'/></svg>";

QImage blank()
{
    QImage image(bufferSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage background()
{
    QImage image = blank();
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 160, 60));
    painter.drawEllipse(QRect(60, 40, 300, 180));
    return image;
}

bool sameBytes(QImage const& a, QImage const& b)
{
    return a.size() == b.size() && a.format() == b.format() &&
           std::memcmp(a.constBits(), b.constBits(), size_t(a.sizeInBytes())) == 0;
}

QRect changedRect(QImage const& a, QImage const& b)
{
    QRect rect;
    for (int y = 0; y < a.height(); ++y) {
        auto const* la = reinterpret_cast<QRgb const*>(a.constScanLine(y));
        auto const* lb = reinterpret_cast<QRgb const*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (la[x] != lb[x])
                rect = rect.united(QRect(x, y, 1, 1));
    }
    return rect;
}

StampSettings stamp(double sizeRange, double scatterRange, QVector<QByteArray> const& icons = {redSquare})
{
    StampSettings settings;
    settings.setSizeRange(sizeRange);
    settings.setScatterRange(scatterRange);
    for (QByteArray const& icon : icons)
        settings.addIcon(icon);
    return settings;
}

QPointF at(int x, int y)
{
    return localPointToFloat(QPoint(x, y), bufferSize);
}

bool isRed(QImage const& image, int x, int y)
{
    return image.pixelColor(x, y).rgb() == QColor(Qt::red).rgb();
}

TEST(StampStrokeTest, CopiesArePlacedAPenWidthApartFromTheLastCopy)
{
    // Weight 10: a pen of 20 pixels, copies 20 pixels square, not scattered.
    QImage image = blank();
    DrawStampCommand command(10, Qt::black, stamp(0, 0), 1);

    // The first copy goes where the pointer first is.
    command.addPoint(at(100, 100));
    command.redoCommand(image);
    EXPECT_TRUE(isRed(image, 100, 100));
    EXPECT_TRUE(isRed(image, 119, 119));
    EXPECT_FALSE(isRed(image, 120, 120));
    QImage const one = image;

    // 12 then 19 pixels from the copy: nothing, though the second is 7 from the previous pointer position.
    for (int x : {112, 119}) {
        command.addPoint(at(x, 100));
        command.redoCommand(image);
        EXPECT_TRUE(sameBytes(image, one)) << x;
        // Redone again after being dealt with, it still draws just the placed copies.
        command.redoCommand(image);
        EXPECT_TRUE(sameBytes(image, one)) << x;
    }

    // 21 pixels from the copy: the next copy.
    // Measured on pixel positions, which truncate.
    QPointF const next = at(121, 100);
    int const nextX = floatPointToLocalPoint(next, bufferSize).x();
    ASSERT_GE(nextX - 100, 20);
    command.addPoint(next);
    command.redoCommand(image);
    EXPECT_TRUE(isRed(image, nextX + 19, 100));
    EXPECT_EQ(changedRect(blank(), image), QRect(QPoint(100, 100), QPoint(nextX + 19, 119)));
}

TEST(StampStrokeTest, SizeRangeSetsTheSideOfEachCopy)
{
    struct Case
    {
        double weight;
        double sizeRange;
        int minSide, maxSide; // 0 and 0: nothing is drawn
    };
    Case const cases[] = {
        {2, 0.0, 10, 10},           // pen of 4: the base is at least 10
        {10, 0.0, 20, 20},          // pen of 20
        {10.3, 0.0, 21, 21},        // 20.6 rounded up
        {10, 0.5, 1, 10},           // up to half the base
        {10, -0.5, 0, 0},           // a negative range gives no copies to see
        {20, 16.0, 1, 460},         // the largest range: copies reach at most the buffer
        {20, 1e300, 1, 460},        // bounded by the stamp first
        {10, std::nan(""), 20, 20}, // not a number: no random size
    };
    for (Case const& c : cases) {
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            QImage const before = background();
            QImage image = before;
            DrawStampCommand command(c.weight, Qt::black, stamp(c.sizeRange, 0), seed);
            command.addPoint(at(0, 0) + QPointF(1e-9, 1e-9)); // the very corner, so that a copy may be any size
            command.redoCommand(image);
            QRect const changed = changedRect(before, image);
            if (c.maxSide == 0) {
                EXPECT_TRUE(changed.isNull()) << c.sizeRange;
                continue;
            }
            if (changed.isNull()) {
                // A random size that rounds to no pixel at all is possible only with a range.
                EXPECT_GT(std::abs(c.sizeRange), 0) << c.sizeRange;
                continue;
            }
            EXPECT_EQ(changed.topLeft(), QPoint(0, 0)) << c.sizeRange;
            EXPECT_GE(changed.width(), c.minSide) << c.sizeRange;
            EXPECT_LE(changed.width(), c.maxSide) << c.sizeRange;
            if (changed.height() < bufferSize.height()) {
                EXPECT_EQ(changed.width(), changed.height()) << c.sizeRange;
            }
            command.undoCommand(image);
            EXPECT_TRUE(sameBytes(image, before)) << c.sizeRange << " seed " << seed;
        }
    }
}

TEST(StampStrokeTest, AStampWithoutPicturesPlacesPositionsButDrawsNothing)
{
    QImage const before = background();
    QImage image = before;
    DrawStampCommand command(10, Qt::black, stamp(0.5, 0.01, {}), 3);
    for (int x = 50; x < 400; x += 30) {
        command.addPoint(at(x, 130));
        command.redoCommand(image);
    }
    EXPECT_TRUE(sameBytes(image, before));
    command.undoCommand(image);
    EXPECT_TRUE(sameBytes(image, before));
}

// A wavy trail of scattered copies of random pictures and sizes.
void drawTrail(DrawStampCommand& command, QImage& image)
{
    for (int i = 0; i < 60; ++i) {
        command.addPoint(at(40 + i * 6, 130 + int(60 * std::sin(i / 6.0))));
        command.redoCommand(image);
    }
}

TEST(StampStrokeTest, UndoAndRedoShowTheSameCopies)
{
    QImage const before = background();
    QImage image = before;
    DrawStampCommand command(8, Qt::black, stamp(1.5, 0.03, {redSquare, blueDisc}), 42);
    drawTrail(command, image);
    QImage const drawn = image;
    test_support::keepPicture(drawn, QStringLiteral("stamp_trail"));
    EXPECT_FALSE(sameBytes(drawn, before));

    for (int round = 0; round < 3; ++round) {
        command.undoCommand(image);
        EXPECT_TRUE(sameBytes(image, before)) << round;
        command.redoCommand(image);
        EXPECT_TRUE(sameBytes(image, drawn)) << round;
        // Redone twice, it is drawn once.
        command.redoCommand(image);
        EXPECT_TRUE(sameBytes(image, drawn)) << round;
    }

    // The same seed makes the same trail; another one another trail.
    QImage again = before;
    DrawStampCommand same(8, Qt::black, stamp(1.5, 0.03, {redSquare, blueDisc}), 42);
    drawTrail(same, again);
    EXPECT_TRUE(sameBytes(again, drawn));
    QImage other = before;
    DrawStampCommand different(8, Qt::black, stamp(1.5, 0.03, {redSquare, blueDisc}), 43);
    drawTrail(different, other);
    EXPECT_FALSE(sameBytes(other, drawn));
}

TEST(StampStrokeTest, UndoPutsBackCopiesLargerThanTheBackupMargin)
{
    // Pen of 2 pixels and no size range: the copies are 10 pixels square, past the few pixels of margin the pen
    // alone asks for.
    QImage const before = background();
    QImage image = before;
    DrawStampCommand command(1, Qt::black, stamp(0, 0), 5);
    for (int x = 100; x < 300; x += 3) {
        command.addPoint(at(x, 100));
        command.redoCommand(image);
    }
    EXPECT_TRUE(isRed(image, 305, 109));
    command.undoCommand(image);
    EXPECT_TRUE(sameBytes(image, before));
}

TEST(StampStrokeTest, ScatterIsAFractionOfEachSideOfTheFrame)
{
    // 2 % of 460 is 9.2 pixels across, of 260 is 5.2 pixels down.
    int minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        QImage image = blank();
        DrawStampCommand command(1, Qt::black, stamp(0, 0.02), seed);
        command.addPoint(at(230, 130));
        command.redoCommand(image);
        QPoint const corner = changedRect(blank(), image).topLeft();
        minX = std::min(minX, corner.x());
        maxX = std::max(maxX, corner.x());
        minY = std::min(minY, corner.y());
        maxY = std::max(maxY, corner.y());
    }
    EXPECT_GE(minX, 230 - 10);
    EXPECT_LE(maxX, 230 + 10);
    EXPECT_GE(minY, 130 - 6);
    EXPECT_LE(maxY, 130 + 6);
    // The spread is wider than tall, each nearly the whole range.
    EXPECT_GE(maxX - minX, 15);
    EXPECT_LE(maxY - minY, 11);
    EXPECT_GE(maxY - minY, 8);
}

TEST(StampStrokeTest, AStampFromOutsideNeverMakesTheRendererOpenAnotherFile)
{
    // A stamp is any file the user adds, from anywhere: its style sheet instruction names a FIFO nobody writes to,
    // whose open would block the drawing.
    test_support::TempFolder folder;
    test_support::BlockingFifo const fifo(folder.str() + "/sheet.css");
    ASSERT_TRUE(fifo.made());
    QByteArray const hostile = "<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/css\" href=\"" +
                               QByteArray::fromStdString(fifo.path()) + "\"?>" + redSquare;
    // The fixture would show the open: the renderer opens the sheet when nothing stands in between.
    ASSERT_FALSE(fifo.endsWithoutOpening([&] { QSvgRenderer{hostile}.isValid(); }));
    QImage image = blank();
    EXPECT_TRUE(fifo.endsWithoutOpening([&] {
        DrawStampCommand command(10, Qt::black, stamp(0, 0, {hostile}), 1);
        command.addPoint(at(100, 100));
        command.redoCommand(image);
    }));
    // The stamp itself is still drawn.
    EXPECT_TRUE(isRed(image, 110, 110));
}

} // namespace stamp_stroke_test
