/*
 * Checks that each cursor shape gives either a standard Qt cursor or a picture with the right
 * pixels and hot spot.
 */
#include "libcore/misc/cursor.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

namespace {

using core::misc::cursor;
using core::misc::CursorShape;

TEST(CursorTest, StandardShapesMapToQtCursors)
{
    // Plain numbers are used so that values outside the known shapes can be tried too: 13, -1 and
    // 1000 give the arrow.
    struct Case
    {
        int value;
        Qt::CursorShape shape;
    } const cases[] = {
        {0, Qt::ArrowCursor},   {1, Qt::OpenHandCursor},  {2, Qt::ClosedHandCursor}, {3, Qt::SizeVerCursor},
        {4, Qt::SizeHorCursor}, {5, Qt::SizeBDiagCursor}, {6, Qt::SizeFDiagCursor},  {12, Qt::IBeamCursor},
        {13, Qt::ArrowCursor},  {-1, Qt::ArrowCursor},    {1000, Qt::ArrowCursor},
    };
    for (Case const& c : cases)
        EXPECT_EQ(cursor(static_cast<CursorShape>(c.value)).shape(), c.shape) << c.value;
}

TEST(CursorTest, DrawingShapesArePicturesWithTheirHotSpots)
{
    struct Case
    {
        CursorShape shape;
        char const* picture;
        QPoint hotSpot;
    } const cases[] = {
        {CursorShape::Pen, "pen.png", {2, 18}},         {CursorShape::Brush, "brush.png", {10, 10}},
        {CursorShape::Fill, "fill.png", {2, 18}},       {CursorShape::Eraser, "eraser.png", {10, 10}},
        {CursorShape::Pipette, "pipette.png", {0, 15}},
    };
    QString const folder = qEnvironmentVariable("VZ_SOURCE_DIR") + "/resources/images/common/cursor/";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.picture);
        // Images of different formats never compare equal, so both sides are converted to ARGB32
        // and just the pixels decide.
        QImage const expected = QImage(folder + c.picture).convertToFormat(QImage::Format_ARGB32);
        // A missing picture loads as a null image, and two null images would compare equal.
        ASSERT_FALSE(expected.isNull());

        QCursor const shown = cursor(c.shape);
        EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
        EXPECT_EQ(shown.hotSpot(), c.hotSpot);
        EXPECT_EQ(shown.pixmap().toImage().convertToFormat(QImage::Format_ARGB32), expected);
    }
}

} // namespace

// QPixmap and QCursor need a running QGuiApplication, so this test uses the main that creates one.
VZ_USE_TEST_MAIN(gui_application);
