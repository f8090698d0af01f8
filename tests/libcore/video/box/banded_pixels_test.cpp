#include "libcore/misc/image_reader.h"
#include "libcore/video/box/renderer/banded_pixels.h"
#include "libcore/video/helpers/band_pool.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

// Named: the folder's tests share one translation unit.
namespace banded_pixels_test {

using core::video::box::renderer::copyInBands;
using core::video::box::renderer::fillInBands;
using core::video::helpers::BandPool;

// Pixels of every value, alpha included, so that a row copied from the wrong place or left out shows. Eight bytes
// of each step of a SplitMix64 generator: a 4K frame takes 33 million bytes, which the library's Mersenne twister,
// not inlined in a debug build, made slowly.
QImage noise(QSize size, QImage::Format format, unsigned seed)
{
    QImage image(size, format);
    std::uint64_t state = seed;
    int const rowBytes = image.width() * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y) {
        uchar* const row = image.scanLine(y);
        for (int x = 0; x < rowBytes; x += 8) {
            state += 0x9e3779b97f4a7c15ull;
            std::uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            z ^= z >> 31;
            int const left = rowBytes - x;
            std::memcpy(row + x, &z, std::size_t(left < 8 ? left : 8));
        }
    }
    return image;
}

// Byte for byte, rows only (the padding at the end of a row is not a pixel).
::testing::AssertionResult samePixels(QImage const& actual, QImage const& expected)
{
    if (actual.size() != expected.size() || actual.format() != expected.format())
        return ::testing::AssertionFailure() << "another size or format";
    std::size_t const rowBytes = std::size_t(actual.width()) * std::size_t(actual.depth() / 8);
    for (int y = 0; y < actual.height(); ++y) {
        if (std::memcmp(actual.constScanLine(y), expected.constScanLine(y), rowBytes) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    }
    return ::testing::AssertionSuccess();
}

// The calling thread alone, and the calling thread with three workers, as the software back-end has on four
// cores.
std::vector<int> const kWorkers = {0, 3};

struct Frame
{
    QSize size;
    QImage::Format format;
};

// Full HD and 4K are shared out; a row count that the bands do not divide evenly, a small frame and a 24-bit frame
// are not all shared out, but give the same pixels.
std::vector<Frame> const kFrames = {
    {QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied}, {QSize(3840, 2160), QImage::Format_ARGB32_Premultiplied},
    {QSize(1921, 1087), QImage::Format_ARGB32_Premultiplied}, {QSize(1920, 1080), QImage::Format_RGB32},
    {QSize(320, 180), QImage::Format_ARGB32_Premultiplied},   {QSize(1920, 1080), QImage::Format_RGB888},
};

// The clear colour of a scene (opaque black), of the global box (clear), and a translucent one that the format
// premultiplies: each band holds the very pixel fill() makes, to the last row.
TEST(BandedPixels, FillGivesThePixelsOfFill)
{
    std::vector<QColor> const colors = {QColor(0, 0, 0), QColor(0, 0, 0, 0), QColor(200, 100, 50, 128)};
    // The same noise under every fill: made once a frame, each fill below working on copies of it.
    std::vector<QImage> before;
    for (Frame const& frame : kFrames)
        before.push_back(noise(frame.size, frame.format, 1));
    for (int workers : kWorkers) {
        BandPool pool(workers);
        for (std::size_t i = 0; i < kFrames.size(); ++i) {
            Frame const& frame = kFrames[i];
            for (QColor const& color : colors) {
                SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(frame.size.width()) + "x" +
                             std::to_string(frame.size.height()) + " format " + std::to_string(int(frame.format)) +
                             ", colour " + color.name(QColor::HexArgb).toStdString());
                QImage expected = before[i].copy();
                QImage actual = before[i].copy();
                expected.fill(color);
                fillInBands(actual, color, &pool);
                EXPECT_TRUE(samePixels(actual, expected));
            }
        }
    }
}

// An image that shares its pixels with another (a picture handed out earlier) is detached first: the other one
// keeps what it showed.
TEST(BandedPixels, FillAndCopyLeaveAnImageThatSharedThePixels)
{
    BandPool pool(3);
    QImage const before = noise(QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied, 2);
    QImage const source = noise(QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied, 3);

    QImage filled = before;
    QImage const sharedWithFilled = filled;
    fillInBands(filled, Qt::black, &pool);
    EXPECT_TRUE(samePixels(sharedWithFilled, before));
    EXPECT_EQ(filled.pixel(1919, 1079), qRgb(0, 0, 0));

    QImage copied = before;
    QImage const sharedWithCopied = copied;
    copyInBands(copied, source, &pool);
    EXPECT_TRUE(samePixels(sharedWithCopied, before));
    EXPECT_TRUE(samePixels(copied, source));
}

// The copy into the output frame: the same bytes as one plain copy, for frames of the same size in bands, and
// for the other cases (another size, another row length, a null side) exactly what the plain copy does.
TEST(BandedPixels, CopyGivesTheBytesOfThePlainCopy)
{
    struct Case
    {
        char const* name;
        QSize target;
        QSize source;
    };
    std::vector<Case> const cases = {
        {"full HD", QSize(1920, 1080), QSize(1920, 1080)},
        {"4K", QSize(3840, 2160), QSize(3840, 2160)},
        {"uneven rows", QSize(1921, 1087), QSize(1921, 1087)},
        {"small", QSize(320, 180), QSize(320, 180)},
        {"smaller source", QSize(1920, 1080), QSize(1280, 720)},
        {"larger source", QSize(1920, 1080), QSize(2560, 1440)},
    };
    // The same noise for each number of workers: made once a case.
    std::vector<QImage> sources;
    std::vector<QImage> targets;
    for (Case const& c : cases) {
        sources.push_back(noise(c.source, QImage::Format_ARGB32_Premultiplied, 4));
        targets.push_back(noise(c.target, QImage::Format_ARGB32_Premultiplied, 5));
    }
    for (int workers : kWorkers) {
        BandPool pool(workers);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            Case const& c = cases[i];
            SCOPED_TRACE(std::to_string(workers) + " workers, " + c.name);
            QImage const& source = sources[i];
            QImage expected = targets[i].copy();
            QImage actual = targets[i].copy();
            core::misc::qimageARGBDataMemcpy(expected, source);
            copyInBands(actual, source, &pool);
            EXPECT_TRUE(samePixels(actual, expected));
        }
        // A null source leaves the target as it was; a null target stays null.
        QImage const untouched = noise(QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied, 6);
        QImage target = untouched.copy();
        copyInBands(target, QImage(), &pool);
        EXPECT_TRUE(samePixels(target, untouched));
        QImage none;
        copyInBands(none, untouched, &pool);
        EXPECT_TRUE(none.isNull());
    }
}

// Without a pool everything is done on the calling thread.
TEST(BandedPixels, NoPool)
{
    QImage const source = noise(QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied, 7);
    QImage image = noise(QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied, 8);
    copyInBands(image, source, nullptr);
    EXPECT_TRUE(samePixels(image, source));
    fillInBands(image, Qt::red, nullptr);
    EXPECT_EQ(image.pixel(0, 0), QColor(Qt::red).rgba());
    EXPECT_EQ(image.pixel(1919, 1079), QColor(Qt::red).rgba());
}

} // namespace banded_pixels_test
