#pragma once

#include <QImage>

namespace core::video::helpers {

// Whether every pixel of a premultiplied 32-bit picture has full alpha; stops at the first that does not.
bool everyPixelOpaque(QImage const& picture);

// The picture in the form it is drawn in, settled once when it is made rather than on every draw: 32-bit RGB when it
// has no alpha channel, or one whose every pixel is opaque (the very bytes: opaque premultiplied pixels are 32-bit
// RGB ones), so that drawing it is known to hide what lies under it; premultiplied ARGB otherwise. Not for pictures
// made anew for every frame: the check looks at every pixel of an opaque picture.
QImage drawnForm(QImage const& picture);

} // namespace core::video::helpers
