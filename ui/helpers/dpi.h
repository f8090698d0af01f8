#pragma once

namespace ui::helpers {

// Design points to device-independent pixels through the primary screen's logical DPI, read at the first call
// and kept for the process. The integer forms compute (value * dpi) / 72 in integers, truncating; the floating
// forms dpi * value / 72.0.
int considerDpiX(int value);
int considerDpiY(int value);
double considerDpiX(double value);
double considerDpiY(double value);

} // namespace ui::helpers
