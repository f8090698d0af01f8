#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QByteArray;
class QImage;

namespace testing {
class AssertionResult;
} // namespace testing

namespace test_support {

// One plane of a frame in memory: rows of rowBytes meaningful bytes, stride bytes apart.
struct PlaneView
{
    std::uint8_t const* data = nullptr;
    int stride = 0;
    int rowBytes = 0;
    int rows = 0;
};

// A plane inside a byte array laid out as ffmpeg's rawvideo writes it (rows unpadded), starting at offset.
PlaneView packedPlane(QByteArray const& bytes, int rowBytes, int rows, int offset = 0);

struct FrameDifference
{
    // How many bytes differ by each amount; the bytes that match exactly are counted at 0.
    std::array<std::int64_t, 256> histogram{};
    int largest = 0;
    std::int64_t beyondTolerance = 0;
    // The first byte beyond the tolerance, in reading order; -1 when there is none.
    int firstRow = -1;
    int firstColumn = -1;
    int firstActual = 0;
    int firstExpected = 0;
};

// Compares two planes of the same geometry byte by byte. tolerances holds the largest difference allowed for each
// byte of a pixel group, repeated along the row (one value allows the same for every byte).
FrameDifference compareBytes(PlaneView const& actual, PlaneView const& expected, std::vector<int> const& tolerances);

// Succeeds when no byte differs by more than its channel's tolerance. channels names one byte of a pixel group
// per letter (e.g. "BGRA", or "UYVY" for a group of two pixels) and tolerances gives one value per letter, or a
// single value for all. The failure names the first offending byte by row, group and channel.
testing::AssertionResult planesMatch(PlaneView const& actual, PlaneView const& expected, std::string const& channels,
                                     std::vector<int> const& tolerances);

// A short account of how far the planes lie apart (e.g. "exact 98.2%, 1: 1.8%, largest 1"), for test logs.
std::string describe(FrameDifference const& difference);

// Deterministic pseudo-random bytes: every channel value appears and neighbours differ, so swapped channels,
// shifted rows and wrong chroma pairing all show.
QByteArray randomBytes(int count, std::uint32_t seed);

// The first pixel in which two 32-bit images of one size differ, as y x width + x, or -1 where none does.
int firstDifferentPixel(QImage const& a, QImage const& b);

// The largest difference of any channel (alpha included) between the pixels of two images of one size.
int largestChannelDifference(QImage const& a, QImage const& b);

// Random premultiplied ARGB32 pixels, the same for the same seed; with opaque false the alpha varies too, so that
// every blend shows.
QImage randomPremultipliedImage(int width, int height, std::uint32_t seed, bool opaque);

} // namespace test_support
