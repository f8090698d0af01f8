#include "ui/helpers/painting/mask_blur.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace ui::helpers {

namespace {

struct BoxRadii
{
    int first = 0;
    int second = 0;
};

// The odd widths of two successive box filters whose variance matches the Gaussian's, as radii.
BoxRadii gaussBoxRadii(int sigma)
{
    // 64-bit so that large strengths do not overflow; the results are the same wherever int would do.
    long long const sigma2 = static_cast<long long>(sigma) * sigma;
    long long const ideal = static_cast<long long>(std::floor(std::sqrt(static_cast<double>(12 * sigma2 / 2 + 1))));
    long long const lower = ideal % 2 == 1 ? ideal : ideal - 1;
    long long const upper = lower + 2;
    long long const m = (12 * sigma2 - 2 * lower * lower - 8 * lower - 6) / (-4 * lower - 4);
    long long const first = m > 0 ? lower : upper;
    long long const second = m >= 2 ? lower : upper;
    return BoxRadii{static_cast<int>((first - 1) / 2), static_cast<int>((second - 1) / 2)};
}

// One line of n samples, read from the untouched copy `in` and written every `step` bytes from `out`. The caller
// guarantees 1 <= radius and 2 * radius + 1 <= n, so the three stretches below are always in range.
void blurLine(unsigned char const* in, unsigned char* out, std::ptrdiff_t step, int n, int radius)
{
    int sum = 0;
    for (int i = 0; i < radius; ++i)
        sum += in[i];

    // The window grows from radius + 1 samples to its full width.
    int i = 0;
    for (; i <= radius; ++i) {
        sum += in[i + radius];
        out[i * step] = static_cast<unsigned char>(sum / (i + radius + 1));
    }
    // Full windows: the same divisor throughout.
    int const full = 2 * radius + 1;
    int const lastFull = n - radius - 1;
    for (; i <= lastFull; ++i) {
        sum += in[i + radius];
        sum -= in[i - radius - 1];
        out[i * step] = static_cast<unsigned char>(sum / full);
    }
    // The window shrinks towards the end.
    for (; i < n; ++i) {
        sum -= in[i - radius - 1];
        out[i * step] = static_cast<unsigned char>(sum / (n - i + radius));
    }
}

} // namespace

void box_blur_mask(unsigned char* data, int stride, int width, int height, int radius)
{
    if (!data || width <= 0 || height <= 0)
        return;

    int const rowRadius = radius > (width - 1) / 2 ? (width - 1) / 2 : radius;
    if (rowRadius >= 1) {
        std::vector<unsigned char> line(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
            std::memcpy(line.data(), row, static_cast<size_t>(width));
            blurLine(line.data(), row, 1, width, rowRadius);
        }
    }

    int const columnRadius = radius > (height - 1) / 2 ? (height - 1) / 2 : radius;
    if (columnRadius >= 1) {
        std::vector<unsigned char> line(static_cast<size_t>(height));
        for (int x = 0; x < width; ++x) {
            unsigned char* column = data + x;
            for (int y = 0; y < height; ++y)
                line[static_cast<size_t>(y)] = column[static_cast<std::ptrdiff_t>(y) * stride];
            blurLine(line.data(), column, stride, height, columnRadius);
        }
    }
}

void gauss_blur_mask(unsigned char* data, int stride, int width, int height, int sigma)
{
    if (sigma <= 0)
        return;
    BoxRadii const radii = gaussBoxRadii(sigma);
    box_blur_mask(data, stride, width, height, radii.first);
    box_blur_mask(data, stride, width, height, radii.second);
}

int gauss_window_width(int sigma)
{
    BoxRadii const radii = gaussBoxRadii(sigma);
    return (2 * radii.first + 1) + (2 * radii.second + 1);
}

} // namespace ui::helpers
