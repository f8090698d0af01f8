#include "ui/helpers/painting/mask_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using ui::helpers::box_blur_mask;
using ui::helpers::gauss_blur_mask;
using ui::helpers::gauss_window_width;

using Bytes = std::vector<unsigned char>;

// One row blurred alone: with a height of 1 the column pass has nothing to do.
Bytes blurredRow(Bytes row, int radius)
{
    box_blur_mask(row.data(), static_cast<int>(row.size()), static_cast<int>(row.size()), 1, radius);
    return row;
}

TEST(BoxBlurMask, LinesAreMeansOverTheWindowThatFitsInTheLine)
{
    struct Case
    {
        Bytes row;
        int radius;
        Bytes expected;
    } const cases[] = {
        {{0, 0, 255, 0, 0}, 1, {0, 85, 85, 85, 0}},
        // Near an end fewer samples are averaged, none padded: 255 / 2 at the end.
        {{255, 0, 0, 0, 0}, 1, {127, 85, 0, 0, 0}},
        // The last outputs divide by 2r, ..., r + 1: 255 / 3, 255 / 4, 255 / 5.
        {{0, 0, 0, 0, 0, 255}, 2, {0, 0, 0, 51, 63, 85}},
        // Means are truncated: 2 / 2, 2 / 3, 1 / 2.
        {{1, 1, 0}, 1, {1, 0, 0}},
        {{200, 200, 200, 200, 200, 200, 200}, 3, {200, 200, 200, 200, 200, 200, 200}},
        // A radius wider than the line is cut to (length - 1) / 2.
        {{0, 255, 0}, 5, {127, 85, 127}},
        {{255, 0, 0, 0}, 5, {127, 85, 0, 0}},
        {{90, 30}, 4, {90, 30}},
        {{200}, 3, {200}},
        {{0, 0, 255, 0, 0}, 0, {0, 0, 255, 0, 0}},
        {{0, 0, 255, 0, 0}, -2, {0, 0, 255, 0, 0}},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(blurredRow(c.row, c.radius), c.expected) << "row of " << c.row.size() << ", radius " << c.radius;
    }
}

TEST(BoxBlurMask, ColumnsAreBlurredAfterRows)
{
    // A column alone, one byte per row four bytes apart.
    Bytes column(5 * 4, 7);
    for (int y = 0; y < 5; ++y)
        column[y * 4] = y == 2 ? 255 : 0;
    box_blur_mask(column.data(), 4, 1, 5, 1);
    Bytes values;
    for (int y = 0; y < 5; ++y)
        values.push_back(column[y * 4]);
    EXPECT_EQ(values, (Bytes{0, 85, 85, 85, 0}));
    EXPECT_EQ(std::count(column.begin(), column.end(), 7), 5 * 3) << "padding written";

    // A dot in a 3 x 3 mask: the rows make 127, 85, 127 of its row, the columns then spread each of those.
    Bytes dot = {0, 0, 0, 0, 255, 0, 0, 0, 0};
    box_blur_mask(dot.data(), 3, 3, 3, 1);
    EXPECT_EQ(dot, (Bytes{63, 42, 63, 42, 28, 42, 63, 42, 63}));
}

// The blur by its definition: each output the truncated mean of the clipped window of the line before the pass.
void referenceBlur(Bytes& mask, int stride, int width, int height, int radius)
{
    auto blurLines = [&](int lines, int length, auto at) {
        int const r = std::min(radius, (length - 1) / 2);
        if (r < 1)
            return;
        for (int line = 0; line < lines; ++line) {
            Bytes before(length);
            for (int i = 0; i < length; ++i)
                before[i] = at(line, i);
            for (int i = 0; i < length; ++i) {
                int const from = std::max(0, i - r);
                int const to = std::min(length - 1, i + r);
                int sum = 0;
                for (int k = from; k <= to; ++k)
                    sum += before[k];
                at(line, i) = static_cast<unsigned char>(sum / (to - from + 1));
            }
        }
    };
    blurLines(height, width, [&](int y, int x) -> unsigned char& { return mask[y * stride + x]; });
    blurLines(width, height, [&](int x, int y) -> unsigned char& { return mask[y * stride + x]; });
}

TEST(BoxBlurMask, MatchesTheMeanOfEveryWindowWhateverTheStrideAndTouchesNothingElse)
{
    std::mt19937 random(20240517);
    struct Case
    {
        int width, height, radius;
    } const cases[] = {{17, 9, 1}, {17, 9, 3}, {64, 40, 7}, {5, 33, 2}, {31, 31, 15}, {8, 3, 30}, {1, 12, 4}};
    unsigned char const sentinel = 0xA5;
    for (Case const& c : cases) {
        Bytes values(static_cast<size_t>(c.width) * c.height);
        for (auto& v : values)
            v = static_cast<unsigned char>(random() % 256);

        Bytes first;
        for (int padding : {0, 3, 11}) {
            int const stride = c.width + padding;
            // Rows laid out at the stride, the padding and a guard after the last row filled with a sentinel.
            size_t const used = static_cast<size_t>(c.height - 1) * stride + c.width;
            Bytes mask(used + 16, sentinel);
            for (int y = 0; y < c.height; ++y)
                std::copy_n(values.begin() + y * c.width, c.width, mask.begin() + y * stride);
            Bytes expected = mask;
            referenceBlur(expected, stride, c.width, c.height, c.radius);

            box_blur_mask(mask.data(), stride, c.width, c.height, c.radius);
            EXPECT_EQ(mask, expected) << c.width << "x" << c.height << " radius " << c.radius << " stride " << stride;

            Bytes packed;
            for (int y = 0; y < c.height; ++y)
                packed.insert(packed.end(), mask.begin() + y * stride, mask.begin() + y * stride + c.width);
            if (first.empty())
                first = packed;
            EXPECT_EQ(packed, first) << "stride " << stride << " changed the result";
        }
    }
}

TEST(BoxBlurMask, ConstantMasksComeBackUnchanged)
{
    for (unsigned char value : {0, 1, 128, 255}) {
        Bytes mask(23 * 11, value);
        box_blur_mask(mask.data(), 23, 23, 11, 4);
        gauss_blur_mask(mask.data(), 23, 23, 11, 6);
        EXPECT_EQ(std::count(mask.begin(), mask.end(), value), 23 * 11) << int(value);
    }
}

TEST(BoxBlurMask, EmptyOrMissingMasksAreLeftAlone)
{
    box_blur_mask(nullptr, 8, 8, 8, 2);
    gauss_blur_mask(nullptr, 8, 8, 8, 2);
    Bytes mask = {10, 20, 30, 40};
    box_blur_mask(mask.data(), 4, 0, 1, 2);
    box_blur_mask(mask.data(), 4, 4, 0, 2);
    box_blur_mask(mask.data(), 4, -3, 1, 2);
    EXPECT_EQ(mask, (Bytes{10, 20, 30, 40}));
}

TEST(GaussWindowWidth, AddsTheWidthsOfTheTwoBoxes)
{
    struct Case
    {
        int sigma;
        int width;
    } const cases[] = {{0, 2}, {1, 6}, {2, 10}, {3, 16}, {4, 20}, {5, 26}, {10, 50}, {-3, 16}};
    for (Case const& c : cases)
        EXPECT_EQ(gauss_window_width(c.sigma), c.width) << "sigma " << c.sigma;
}

TEST(GaussBlurMask, IsTheTwoBoxPassesInOrderAndNothingWithoutASigma)
{
    std::mt19937 random(7);
    Bytes mask(40 * 30);
    for (auto& v : mask)
        v = static_cast<unsigned char>(random() % 256);

    for (int sigma : {0, -4}) {
        Bytes untouched = mask;
        gauss_blur_mask(untouched.data(), 40, 40, 30, sigma);
        EXPECT_EQ(untouched, mask) << "sigma " << sigma;
    }

    // Sigma 3 is a box of radius 3 then one of radius 4; truncation makes the order show.
    Bytes gauss = mask;
    gauss_blur_mask(gauss.data(), 40, 40, 30, 3);
    Bytes boxes = mask;
    box_blur_mask(boxes.data(), 40, 40, 30, 3);
    box_blur_mask(boxes.data(), 40, 40, 30, 4);
    EXPECT_EQ(gauss, boxes);
    Bytes reversed = mask;
    box_blur_mask(reversed.data(), 40, 40, 30, 4);
    box_blur_mask(reversed.data(), 40, 40, 30, 3);
    EXPECT_NE(gauss, reversed);

    // Sigma 1: two boxes of radius 1.
    Bytes small = mask;
    gauss_blur_mask(small.data(), 40, 40, 30, 1);
    Bytes small_boxes = mask;
    box_blur_mask(small_boxes.data(), 40, 40, 30, 1);
    box_blur_mask(small_boxes.data(), 40, 40, 30, 1);
    EXPECT_EQ(small, small_boxes);
}

} // namespace
