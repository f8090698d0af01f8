/*
 * Checks the default and the set measures of a rounded frame, then draws it into a small image in
 * memory and reads single pixels back. Each drawing case names the colours to pass and those
 * expected at the corner, centre and edges, and its picture is kept before the pixels are
 * compared.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "ui/common/rounded_frame.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace {

// None of the drawn colours equals this one, so a pixel that still shows it was not painted.
QColor const canvas(255, 0, 255);
QColor const frame(200, 0, 0);
QColor const fill(0, 160, 0);
QColor const outside(0, 0, 200);

TEST(RoundedFrame, DefaultsAreFourPointsOfRadiusAndOneOfFrame)
{
    ui::common::RoundedFrame rounded;
    EXPECT_DOUBLE_EQ(rounded.xRadius(), 4.0);
    EXPECT_DOUBLE_EQ(rounded.yRadius(), 4.0);
    EXPECT_DOUBLE_EQ(rounded.hThickness(), 1.0);
    EXPECT_DOUBLE_EQ(rounded.vThickness(), 1.0);
    // Each axis gets its own value, so mixed-up axes would show.
    rounded.setRadii(6, 5);
    rounded.setBorderThickness(3, 2);
    EXPECT_DOUBLE_EQ(rounded.xRadius(), 6.0);
    EXPECT_DOUBLE_EQ(rounded.yRadius(), 5.0);
    EXPECT_DOUBLE_EQ(rounded.hThickness(), 3.0);
    EXPECT_DOUBLE_EQ(rounded.vThickness(), 2.0);
}

TEST(RoundedFrame, DrawsTheOutsideCornersTheInsideAndTheBandEachInItsColour)
{
    struct Case
    {
        QColor fill;
        QColor outside;
        char const* picture;
        QColor corner, centre, top, left;
    } const cases[] = {
        {fill, outside, "rounded_frame_all", outside, fill, frame, frame},
        {Qt::transparent, Qt::transparent, "rounded_frame_band_only", canvas, canvas, frame, frame},
    };
    for (Case const& c : cases) {
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(canvas);
        {
            // The painter ends with this block, before the image is saved and read.
            QPainter painter(&image);
            ui::common::RoundedFrame rounded;
            rounded.setBorderThickness(2, 2);
            rounded.draw(painter, QRectF(0, 0, 40, 30), frame, c.fill, c.outside);
        }
        test_support::keepPicture(image, QString::fromLatin1(c.picture));
        EXPECT_EQ(QColor(image.pixel(0, 0)), c.corner) << c.picture;
        EXPECT_EQ(QColor(image.pixel(20, 15)), c.centre) << c.picture;
        EXPECT_EQ(QColor(image.pixel(20, 0)), c.top) << c.picture;
        EXPECT_EQ(QColor(image.pixel(0, 15)), c.left) << c.picture;
        // With a thickness of 2, rows 0 and 1 are band and row 2 is already inside.
        EXPECT_EQ(QColor(image.pixel(20, 1)), c.top) << c.picture;
        EXPECT_EQ(QColor(image.pixel(20, 2)), c.centre) << c.picture;
    }
}

} // namespace
