#pragma once

#include <QCursor>

namespace core::misc {

// The mouse cursors engine objects ask for; the user interface turns them into a QCursor with cursor().
enum class CursorShape : int
{
    Arrow = 0,
    OpenHand = 1,
    ClosedHand = 2,
    SizeVer = 3,
    SizeHor = 4,
    SizeBDiag = 5,
    SizeFDiag = 6,
    Pen = 7,
    Brush = 8,
    Fill = 9,
    Eraser = 10,
    Pipette = 11,
    IBeam = 12,
};

// Any value outside the enumeration gives the arrow. The drawing cursors are pictures of the program's
// compiled-in resources; needs a QGuiApplication.
QCursor cursor(CursorShape shape);

} // namespace core::misc
