#pragma once

class QSize;

namespace ui::helpers {

// Design points to device-independent pixels through the primary screen's logical DPI, read at the first call
// and kept for the process. The integer forms compute (value * dpi) / 72 in integers, truncating; the floating
// forms dpi * value / 72.0.
int considerDpiX(int value);
int considerDpiY(int value);
double considerDpiX(double value);
double considerDpiY(double value);
// The width as considerDpiX and the height as considerDpiY, both in integers.
QSize considerDpi(QSize const& size);

// The primary screen's device pixel ratio, read at the first call and kept for the process; 1 without a screen.
double devicePixelRatio();

} // namespace ui::helpers
