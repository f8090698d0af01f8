#include "libcore/video/portrait_matting/engines/mac/mps/area_downscale.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace core::video::portrait_matting::mac {

namespace {

// How many parts the target's rows are shared out in: enough to bring a frame's downscale well below the network's
// time, few enough that the threads woken for it spend little time waiting.
constexpr int kStripes = 4;

// One axis: for every target pixel the source pixels its box covers and the share of the box each of them takes
// (the shares add up to 1).
struct AxisTaps
{
    std::vector<int> first;
    std::vector<int> count;
    // count[i] weights per target pixel, from offsets[i] on.
    std::vector<int> offsets;
    std::vector<float> weights;
};

AxisTaps axisTaps(int sourceLength, int targetLength)
{
    AxisTaps taps;
    double const scale = double(sourceLength) / double(targetLength);
    for (int t = 0; t < targetLength; ++t) {
        double const begin = t * scale;
        double const end = std::min(double(sourceLength), (t + 1) * scale);
        int const from = std::min(sourceLength - 1, int(std::floor(begin)));
        int const to = std::max(from + 1, std::min(sourceLength, int(std::ceil(end))));
        taps.first.push_back(from);
        taps.count.push_back(to - from);
        taps.offsets.push_back(int(taps.weights.size()));
        for (int i = from; i < to; ++i) {
            double const covered = std::min(end, double(i + 1)) - std::max(begin, double(i));
            taps.weights.push_back(float(std::max(0.0, covered) / scale));
        }
    }
    return taps;
}

} // namespace

void areaDownscale(uchar const* pixels, int bytesPerLine, QRect const& region, QImage& target)
{
    if (region.isEmpty() || target.isNull() || target.depth() != 32)
        return;
    AxisTaps const columns = axisTaps(region.width(), target.width());
    AxisTaps const rows = axisTaps(region.height(), target.height());
    int const values = region.width() * 4;
    // Taken before the threads start: scanLine() of a non-const image may detach it.
    uchar* const targetBits = target.bits();
    std::size_t const targetLine = std::size_t(target.bytesPerLine());
    int const targetWidth = target.width();
    uchar const* const origin =
        pixels + std::size_t(region.y()) * std::size_t(bytesPerLine) + std::size_t(region.x()) * 4;
    cv::parallel_for_(
        cv::Range(0, target.height()),
        [&](cv::Range const& range) {
            // The weighted sum of the source rows of one target row, then the columns of that sum.
            std::vector<float> line(static_cast<std::size_t>(values));
            for (int y = range.start; y < range.end; ++y) {
                std::fill(line.begin(), line.end(), 0.0f);
                int const rowOffset = rows.offsets[std::size_t(y)];
                for (int k = 0; k < rows.count[std::size_t(y)]; ++k) {
                    float const weight = rows.weights[std::size_t(rowOffset + k)];
                    uchar const* source =
                        origin + std::size_t(rows.first[std::size_t(y)] + k) * std::size_t(bytesPerLine);
                    float* into = line.data();
                    for (int i = 0; i < values; ++i)
                        into[i] += weight * float(source[i]);
                }
                uchar* out = targetBits + std::size_t(y) * targetLine;
                for (int x = 0; x < targetWidth; ++x) {
                    float sum[4] = {0, 0, 0, 0};
                    int const from = columns.first[std::size_t(x)];
                    int const offset = columns.offsets[std::size_t(x)];
                    for (int k = 0; k < columns.count[std::size_t(x)]; ++k) {
                        float const weight = columns.weights[std::size_t(offset + k)];
                        float const* at = line.data() + std::size_t(from + k) * 4;
                        for (int c = 0; c < 4; ++c)
                            sum[c] += weight * at[c];
                    }
                    for (int c = 0; c < 4; ++c)
                        out[4 * x + c] = uchar(std::clamp(int(sum[c] + 0.5f), 0, 255));
                }
            }
        },
        double(kStripes));
}

} // namespace core::video::portrait_matting::mac
