#pragma once

class QRect;
class QString;

// The side of the main screen that the desktop's panel (the dock) takes.
namespace core::misc::mac::dock {

enum Orientation : int
{
    Unknown = 0,
    Left = 1,
    Top = 2,
    Right = 3,
    Bottom = 4,
};

// The side the panel of the primary screen sits on, seen as the part of the screen the desktop keeps from
// windows (its work area); 0 without a screen, or when the desktop keeps nothing.
int getOrientation();

// The side named by a text "left", "top", "right" or "bottom" (any case); 0 for anything else.
int orientationFromName(QString const& name);

// The side of screen that available leaves out: the side with the widest strip kept, the first of left, top,
// right and bottom on a tie; 0 when available covers the screen or lies outside it.
int orientationFromWorkArea(QRect const& screen, QRect const& available);

} // namespace core::misc::mac::dock
