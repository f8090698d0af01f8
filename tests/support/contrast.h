#pragma once

#include <QColor>
#include <QRect>

class QImage;

namespace test_support {

// Readability of pictures by the WCAG measure: relative luminance from sRGB and the ratio (L1 + 0.05) / (L2 + 0.05)
// of the lighter to the darker colour, from 1 (same luminance) to 21 (black and white). Only opaque pixels are read:
// what a translucent window leaves see-through (its shadow, the space around its arrow) shows whatever lies below.
double relativeLuminance(QColor const& color);
double contrastRatio(QColor const& first, QColor const& second);

struct TextContrast
{
    // The colour most of the area shows, and the ink colour with the largest contrast to it.
    QColor background;
    QColor text;
    double ratio = 1.0;
    // Pixels that visibly differ from the background: the glyphs with their anti-aliased edges.
    int inkPixels = 0;
};

// The contrast of a text (or an icon) against its own ground, from the pixels of the rectangle around it. The
// background is the dominant colour of the rectangle: colours within a few levels of each other vote as one, so
// that a faint gradient or dithering does not split the vote, and the most frequent of them is taken. The text is
// the pixel of largest contrast to it among those that touch other ink: the strongest pixel of a glyph's stroke,
// which its anti-aliased edges do not lower, while a stray pixel of something else caught in the rectangle (a
// frame's corner, a speck of a shadow) does not raise it. A rectangle without ink, or without an opaque pixel,
// measures 1.
TextContrast measureTextContrast(QImage const& image, QRect const& rect);

struct PictureDifference
{
    int differing = 0; // pixels with some channel changed by at least the threshold
    int total = 0;
    int largestChange = 0; // the largest change of one channel, 0-255
    double fraction() const { return total > 0 ? double(differing) / total : 0.0; }
};

// How two pictures differ inside the rectangle (taken in both). Pixels outside either picture count as differing.
PictureDifference pictureDifference(QImage const& first, QImage const& second, QRect const& rect,
                                    int channelThreshold = 16);

} // namespace test_support
