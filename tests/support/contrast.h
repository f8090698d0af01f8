#pragma once

#include <QColor>
#include <QRect>

#include <iosfwd>
#include <string>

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

// What a person sees of a text or an icon in an area of a picture: the ground and the text as measureTextContrast()
// finds them. Written to a test's failure message as "<ink> on <ground> reads <ratio>:1".
struct Reading
{
    QColor ground;
    QColor ink;
    double ratio = 1.0;
};

std::ostream& operator<<(std::ostream& os, Reading const& reading);
Reading readArea(QImage const& picture, QRect const& area);

// A plainer reading of ink on ground, for marks that may cover most of their own box: the ground is the area's most
// frequent exact colour, or the one given, and the ink the pixel of any colour that stands out from it most, so a
// lone pixel counts. Transparency is dropped before reading. Antialiased glyphs reach their full colour only in
// their cores, so the measured ratio never overstates the real one.
struct InkOnGround
{
    QColor ground;
    QColor ink;
    double ratio = 1.0;
    int inkPixels = 0; // pixels that differ from the ground at all

    std::string describe() const;
};

InkOnGround inkOnGround(QImage const& picture, QRect const& area, QColor const& groundColor);
InkOnGround inkOnGround(QImage const& picture, QRect const& area);
InkOnGround inkOnGround(QImage const& picture);

// How far a picture as a whole stands out from a ground: the mean contrast of its pixels against it. A dimmed
// control has less of it; a control whose body or text got brighter on a dark ground has more.
double meanContrast(QImage const& image, QColor const& ground);

// The strongest contrast of any pixel against the given colour: for a text, its own contrast to its background.
double peakContrast(QImage const& image, QColor const& against);

// How two pictures differ inside the rectangle (taken in both). Pixels outside either picture count as differing.
PictureDifference pictureDifference(QImage const& first, QImage const& second, QRect const& rect,
                                    int channelThreshold = 16);

// The number of pixels in which two pictures of one size differ by more than a rounding step (2 levels) in a colour
// channel; pictures of different sizes differ in all of the first one's pixels.
int differingPixels(QImage const& first, QImage const& second);

// A translucent window's picture laid over the ground it floats above, as a person sees it.
QImage overGround(QImage const& picture, QColor const& ground);

} // namespace test_support
