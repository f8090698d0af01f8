#pragma once

#include <QRect>
#include <QString>
#include <QVector>

// The displays of the desktop, as the display server reports them now: ids, geometry and the names the user sees
// and that display sources store. Nothing is kept between calls, so ids and names follow plugging, unplugging and
// renaming at once. Geometry is in the desktop's global coordinates, one point per pixel of the root window. Any
// thread.
namespace core::media::desktop::x11 {

// The displays that do not mirror another one, in the server's order; empty without a display server.
QVector<unsigned int> enumerateDisplays();
// The primary display, else the first one; 0 when there is none.
unsigned int mainDisplay();
// The display's bounds; the null rectangle for an id that names no display.
QRect getDisplayGeometry(unsigned int displayId);
// The name the server gives the display's output (or the monitor, when it has no output); empty when the display
// is not listed.
QString getDisplayNameFromOutput(unsigned int displayId);
// The product name in the EDID of the screen attached to the display's output; empty without one.
QString getDisplayNameFromEdid(unsigned int displayId);
// The EDID product name, else the output's name, else "Display #%1" with the display's 1-based position in
// enumerateDisplays() (the list's length plus 1 when it is not in it). Never empty.
QString getDisplayName(unsigned int displayId);
// getDisplayName(), with " (k)" added for the k-th display of that name in the list's order (k > 1); the plain
// name for a display that is not listed.
QString getUniqueDisplayName(unsigned int displayId);
// The first display whose unique name equals the name without regard to case, else the first whose plain name
// does; 0 when none matches.
unsigned int findDisplayByName(QString const& name);

} // namespace core::media::desktop::x11
