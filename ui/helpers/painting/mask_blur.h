#pragma once

namespace ui::helpers {

// Blurs the width x height bytes of a one-channel mask in place with a box of the radius: the rows first, then the
// columns. Each output is the truncated mean of the samples within the radius; near the ends of a line the window
// is shorter rather than padded, so a constant mask stays constant. A radius wider than a line is cut to fit it.
// Bytes between width and stride are neither read nor written.
void box_blur_mask(unsigned char* data, int stride, int width, int height, int radius);

// Two box passes that together come close to a Gaussian blur of the standard deviation; nothing for sigma <= 0.
void gauss_blur_mask(unsigned char* data, int stride, int width, int height, int sigma);

// How far gauss_blur_mask spreads a shape: the widths of its two boxes added, both sides together. Callers leave
// half of it round a shape they blur.
int gauss_window_width(int sigma);

} // namespace ui::helpers
