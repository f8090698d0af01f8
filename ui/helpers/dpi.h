#pragma once

class QMargins;
class QPoint;
class QPointF;
class QRect;
class QRectF;
class QSize;
class QSizeF;
class QWidget;

namespace ui::helpers {

// The primary screen's logical DPI, read at the first call (safely from any thread) and kept for the process: a
// later change of screen or DPI is not seen. 72 without a screen.
int logicalDpiX();
int logicalDpiY();

// Design points to device-independent pixels through the DPI above. The integer forms compute
// (value * dpi) / 72 in integers, truncating; the floating forms dpi * value / 72.0.
int considerDpiX(int value);
int considerDpiY(int value);
double considerDpiX(double value);
double considerDpiY(double value);
// Pixels back to points.
double reverseConsiderDpiX(double value);
double reverseConsiderDpiY(double value);
// The floating form with the horizontal DPI when horizontal is true, the vertical one otherwise.
double considerDpi(double value, bool horizontal);
// Horizontal components (widths, x, left and right) with the horizontal DPI, vertical ones with the vertical DPI.
// The integer types use the integer rule on each component separately, so a rectangle's right edge is
// x' + width' - 1 rather than the converted right edge.
QSize considerDpi(QSize const& size);
QPoint considerDpi(QPoint const& point);
QMargins considerDpi(QMargins const& margins);
QRect considerDpi(QRect const& rect);
QSizeF considerDpi(QSizeF const& size);
QPointF considerDpi(QPointF const& point);
QRectF considerDpi(QRectF const& rect);

// The logical DPI of the screen the widget's top-level window is on, over 72; 1 for a null widget or one whose
// top-level has no native window yet.
double zoomFactor(QWidget* widget);

// The primary screen's device pixel ratio, read at the first call and kept for the process; 1 without a screen.
double devicePixelRatio();

// The interface scales by its own DPI conversion, not by Qt's high-DPI scaling.
bool useBuiltinQtDpiSupport();

} // namespace ui::helpers
