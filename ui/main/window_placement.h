#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace ui::main::window_placement {

// Where a window's inside goes so that the whole window, its frame included, lies in the available area of a screen:
// a size the area cannot hold shrinks to what it holds, never below the minimum, and a window beyond an edge comes
// back to it. When even the minimum does not fit, the window keeps to the area's left and top edges, so that its
// title bar and its first controls stay in reach. The frame is the window manager's decoration around the inside.
QRect fitInto(QRect const& inside, QMargins const& frame, QSize const& minimum, QRect const& available);

// A first start's inside: the wanted size as far as the area holds it (never below the minimum), centred in the
// area with its frame.
QRect centredIn(QSize const& wanted, QMargins const& frame, QSize const& minimum, QRect const& available);

} // namespace ui::main::window_placement
