/*
 * Maps each cursor shape to a QCursor. Plain shapes become Qt's own standard cursors, while the
 * drawing tools go through one helper that loads a picture from the compiled-in resources and sets
 * its hot spot.
 */
#include "libcore/misc/cursor.h"

#include <QPixmap>

namespace core::misc {

namespace {

// The hot spot is the pixel, counted from the picture's top left corner, that marks the pointed-at
// position, so it must change along with the picture. The picture is loaded by path on each call.
QCursor pictureCursor(char const* path, int hotX, int hotY)
{
    return QCursor(QPixmap(QString::fromLatin1(path)), hotX, hotY);
}

} // namespace

QCursor cursor(CursorShape shape)
{
    switch (shape) {
    case CursorShape::Arrow:
        return QCursor(Qt::ArrowCursor);
    case CursorShape::OpenHand:
        return QCursor(Qt::OpenHandCursor);
    case CursorShape::ClosedHand:
        return QCursor(Qt::ClosedHandCursor);
    case CursorShape::SizeVer:
        return QCursor(Qt::SizeVerCursor);
    case CursorShape::SizeHor:
        return QCursor(Qt::SizeHorCursor);
    case CursorShape::SizeBDiag:
        return QCursor(Qt::SizeBDiagCursor);
    case CursorShape::SizeFDiag:
        return QCursor(Qt::SizeFDiagCursor);
    case CursorShape::Pen:
        return pictureCursor(":/images/common/cursor/pen.png", 2, 18);
    case CursorShape::Brush:
        return pictureCursor(":/images/common/cursor/brush.png", 10, 10);
    case CursorShape::Fill:
        return pictureCursor(":/images/common/cursor/fill.png", 2, 18);
    case CursorShape::Eraser:
        return pictureCursor(":/images/common/cursor/eraser.png", 10, 10);
    case CursorShape::Pipette:
        return pictureCursor(":/images/common/cursor/pipette.png", 0, 15);
    case CursorShape::IBeam:
        return QCursor(Qt::IBeamCursor);
    }
    // Reached only by a number cast to the enumeration without matching an enumerator.
    return QCursor(Qt::ArrowCursor);
}

} // namespace core::misc
