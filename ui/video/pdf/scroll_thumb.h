#pragma once

#include <QRect>

#include <optional>

namespace ui::video::pdf {

// Where the thumb of a document's scroll bar lies along the bar, in the bar's pixels.
struct Thumb
{
    double top = 0.0;
    double length = 0.0;
};

// The thumb for a view (top y and height, in document pixels) of a document of documentHeight pixels on a bar of
// barHeight pixels: as long as the bar's share the view shows, at least `shortest` and at most the bar; as far
// down as the view's top lies in the document, kept on the bar. Nothing when the document or the bar has no
// height (0 or less): there is then nothing to show a share of.
std::optional<Thumb> scrollThumb(QRect const& view, int documentHeight, double barHeight, double shortest);

// How far the view must move up (down when negative) to bring the thumb's centre under the pointer at pointerY of
// the bar; 0 when the pointer is at the thumb's top. Nothing where scrollThumb() gives no thumb.
std::optional<int> jumpDistance(QRect const& view, int documentHeight, double barHeight, double shortest, int pointerY);

} // namespace ui::video::pdf
