#pragma once

class QColor;
class QImage;
class QPoint;

namespace ui::helpers {

// Turns a picture into its drop shadow: the picture's shape (its alpha) blurred and filled with one colour.
class ShadowGenerator
{
public:
    // A new image extraSize(strength) pixels wider and taller than the source, the shape at (extra / 2, extra / 2),
    // in the colour's RGB everywhere with the blurred shape as alpha. The colour's alpha scales the shape before
    // the blur; the strength is the blur's sigma, and 0 (or less) gives the hard shape.
    static QImage generateShadow(QImage const& image, int strength, QColor const& color);

    // The picture drawn over its own shadow, in an image of the picture's size: the shadow centred on it and moved
    // by the offset, cut at the image's edges. Floating windows paint their body so, with room left round it.
    static QImage drawOverShadow(QImage const& image, int strength, QColor const& color, QPoint const& offset);

    // How much a shadow outgrows its source in each direction, both sides together.
    static int extraSize(int strength);
};

} // namespace ui::helpers
