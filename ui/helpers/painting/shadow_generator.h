#pragma once

class QColor;
class QImage;

namespace ui::helpers {

// Turns a picture into its drop shadow: the picture's shape (its alpha) blurred and filled with one colour.
class ShadowGenerator
{
public:
    // A new image extraSize(strength) pixels wider and taller than the source, the shape at (extra / 2, extra / 2),
    // in the colour's RGB everywhere with the blurred shape as alpha. The colour's alpha scales the shape before
    // the blur; the strength is the blur's sigma, and 0 (or less) gives the hard shape.
    static QImage generateShadow(QImage const& image, int strength, QColor const& color);

    // How much a shadow outgrows its source in each direction, both sides together.
    static int extraSize(int strength);
};

} // namespace ui::helpers
