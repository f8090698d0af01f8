/*
 * Measures how far two planes or images lie apart and makes repeatable pseudo-random input to
 * compare. planesMatch is the checked way in: it refuses missing data, unequal shapes and an
 * ill-fitting tolerance list, then has compareBytes fill a FrameDifference and turns that into a
 * verdict, with describe supplying the figures. compareBytes and the two image functions take
 * their loop bounds from the first argument alone, so their callers must pass operands of one
 * size. No function keeps state between calls.
 */
#include "tests/support/frame_compare.h"

#include <QImage>

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace test_support {

PlaneView packedPlane(QByteArray const& bytes, int rowBytes, int rows, int offset)
{
    // The view borrows the array's memory, so the array must outlive it unchanged, and offset +
    // rowBytes x rows must stay within it. With 4 x 2 yuv420p, the U plane follows 8 bytes of Y:
    // offset 8, rowBytes 2, rows 1.
    return PlaneView{reinterpret_cast<std::uint8_t const*>(bytes.constData()) + offset, rowBytes, rowBytes, rows};
}

FrameDifference compareBytes(PlaneView const& actual, PlaneView const& expected, std::vector<int> const& tolerances)
{
    FrameDifference difference;
    std::size_t const period = tolerances.empty() ? 1 : tolerances.size();
    for (int row = 0; row < actual.rows; ++row) {
        // Widened before the multiplication, so that the offset of a late row in a large plane is
        // not computed in int.
        std::uint8_t const* const a = actual.data + std::ptrdiff_t(row) * actual.stride;
        std::uint8_t const* const e = expected.data + std::ptrdiff_t(row) * expected.stride;
        for (int column = 0; column < actual.rowBytes; ++column) {
            // Taken in int, the difference of two bytes lies in 0 to 255, which is exactly the
            // histogram's index range.
            int const delta = std::abs(int(a[column]) - int(e[column]));
            ++difference.histogram[std::size_t(delta)];
            if (delta > difference.largest) {
                difference.largest = delta;
            }
            // Tolerances repeat along the row: with {2, 2, 2, 0} for BGRA, column 7 takes entry 7
            // % 4 = 3, so alpha must match exactly. An empty list allows no difference at all.
            int const tolerance = tolerances.empty() ? 0 : tolerances[std::size_t(column) % period];
            if (delta > tolerance) {
                // The count is still zero only at the first offending byte, so this test has to
                // come before the increment below.
                if (difference.beyondTolerance == 0) {
                    difference.firstRow = row;
                    difference.firstColumn = column;
                    difference.firstActual = a[column];
                    difference.firstExpected = e[column];
                }
                ++difference.beyondTolerance;
            }
        }
    }
    return difference;
}

testing::AssertionResult planesMatch(PlaneView const& actual, PlaneView const& expected, std::string const& channels,
                                     std::vector<int> const& tolerances)
{
    if (actual.data == nullptr || expected.data == nullptr) {
        return testing::AssertionFailure() << "a plane has no data";
    }
    // Strides may differ, since only the meaningful bytes are compared; unequal shapes would make
    // compareBytes read outside the expected plane.
    if (actual.rowBytes != expected.rowBytes || actual.rows != expected.rows) {
        return testing::AssertionFailure() << "planes differ in shape: " << actual.rowBytes << " x " << actual.rows
                                           << " bytes against " << expected.rowBytes << " x " << expected.rows;
    }
    if (!tolerances.empty() && tolerances.size() != 1 && tolerances.size() != channels.size()) {
        return testing::AssertionFailure() << "give one tolerance, or one per channel of \"" << channels << "\"";
    }
    FrameDifference const difference = compareBytes(actual, expected, tolerances);
    if (difference.beyondTolerance == 0) {
        return testing::AssertionSuccess() << describe(difference);
    }
    // Turns a byte column into a pixel group and a letter: column 9 with "BGRA" is group 2,
    // channel 1, reported as G. Without channel names each byte is a group of its own.
    int const groupBytes = channels.empty() ? 1 : int(channels.size());
    int const group = difference.firstColumn / groupBytes;
    int const channel = difference.firstColumn % groupBytes;
    auto failure = testing::AssertionFailure();
    failure << difference.beyondTolerance << " bytes differ by more than their tolerance; the first at row "
            << difference.firstRow << ", group " << group;
    if (!channels.empty()) {
        failure << " channel " << channels[std::size_t(channel)];
    }
    failure << ": got " << difference.firstActual << ", expected " << difference.firstExpected << " ("
            << describe(difference) << ")";
    return failure;
}

std::string describe(FrameDifference const& difference)
{
    std::int64_t total = 0;
    for (auto count : difference.histogram) {
        total += count;
    }
    std::ostringstream text;
    // Three significant digits, so a share such as 99.96% prints as 100% even though other
    // differences follow it.
    text.precision(3);
    if (total == 0) {
        return "no bytes compared";
    }
    text << "exact " << 100.0 * double(difference.histogram[0]) / double(total) << "%";
    for (int delta = 1; delta <= difference.largest; ++delta) {
        if (difference.histogram[std::size_t(delta)] != 0) {
            text << ", " << delta << ": " << 100.0 * double(difference.histogram[std::size_t(delta)]) / double(total)
                 << "%";
        }
    }
    text << ", largest " << difference.largest;
    return text.str();
}

QByteArray randomBytes(int count, std::uint32_t seed)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // Xorshift maps zero to zero, so a zero seed would fill the array with zeros; a fixed non-zero
    // state replaces it.
    std::uint32_t state = seed == 0 ? 0x9e3779b9u : seed;
    for (int i = 0; i < count; ++i) {
        // xorshift32: cheap, and the same bytes on every machine.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

QImage randomPremultipliedImage(int width, int height, std::uint32_t seed, bool opaque)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t state = seed;
    auto next = [&state] {
        // A linear congruential step that wraps at 32 bits. The top byte is used because the low
        // bits of such a generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        return int(state >> 24);
    };
    for (int y = 0; y < height; ++y) {
        auto* const row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Scaling by a / 255 keeps every colour channel at or below alpha, as premultiplied
            // pixels require: 200 at alpha 128 becomes 100. An opaque image draws no alpha, so one
            // seed gives different colours for the two settings.
            int const a = opaque ? 255 : next();
            row[x] = qRgba(next() * a / 255, next() * a / 255, next() * a / 255, a);
        }
    }
    return image;
}

int firstDifferentPixel(QImage const& a, QImage const& b)
{
    // Reads both images as rows of QRgb, so both must be 32 bits deep. In images 10 pixels wide, a
    // first difference at x 3, y 2 returns 23.
    for (int y = 0; y < a.height(); ++y) {
        auto const* const p = reinterpret_cast<QRgb const*>(a.constScanLine(y));
        auto const* const q = reinterpret_cast<QRgb const*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (p[x] != q[x])
                return y * a.width() + x;
    }
    return -1;
}

int largestChannelDifference(QImage const& a, QImage const& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            QRgb const p = a.pixel(x, y);
            QRgb const q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

} // namespace test_support
