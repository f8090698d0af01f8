/*
 * Checks how FrameConverter scales a source picture into a target, first the fitted rectangle
 * alone, then the pixels it writes. The pixel tests build a source and a target, either as plain
 * memory behind a FrameDescription or as pool-made pixel buffers, run one conversion and read
 * chosen target pixels back. Pixels are compared as 32-bit values packed by bgra, so a mismatch in
 * channel order shows up as well as one in position.
 */
#include "camera_extension/frame_converter.h"

#include "camera_extension/pixel_buffer.h"
#include "tests/camera_extension/extension_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace camera_extension;
using extension_test::bgra;
using extension_test::makePicture;

namespace {

// A picture in memory of its own, each pixel set by the caller.
struct Picture
{
    std::vector<std::uint8_t> bytes;
    // Its buffer points into bytes, so a copied Picture would still describe the original's
    // memory.
    FrameDescription description;

    // A bytesPerRow of 0 means packed rows; a larger stride leaves padding after the pixels, e.g.
    // width 3 with stride 16 gives 12 pixel bytes and 4 spare.
    Picture(std::uint32_t format, int width, int height, std::size_t bytesPerRow = 0)
    {
        description.width = std::uint64_t(width);
        description.height = std::uint64_t(height);
        description.bytesPerRow = bytesPerRow ? bytesPerRow : std::size_t(width) * 4;
        description.pixelFormatType = format;
        // Non-zero from the start, so a zero found later was written by the converter.
        bytes.assign(description.bytesPerRow * description.height, 0xEE);
        description.buffer = bytes.data();
    }
    // Writes pixels only; row padding keeps its 0xEE.
    void fill(std::uint32_t value)
    {
        for (std::uint64_t y = 0; y < description.height; ++y)
            for (std::uint64_t x = 0; x < description.width; ++x)
                std::memcpy(bytes.data() + y * description.bytesPerRow + x * 4, &value, 4);
    }
    // No bounds check: x and y must lie inside the picture.
    std::uint32_t at(int x, int y) const
    {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + std::size_t(y) * description.bytesPerRow + std::size_t(x) * 4, 4);
        return value;
    }
};

struct FitCase
{
    QSize source;
    QSize target;
    QRect expected;
};

} // namespace

TEST(FrameConverter, FitsTheSourceCentredInWholePixels)
{
    // Offsets come from the unrounded size and are truncated separately: 1 x 1000 into 100 x 100
    // is 0.1 wide, so x is 99.9 / 2 = 49.95, giving 49, where the truncated width 0 would give 50.
    FitCase const cases[] = {
        {{1280, 720}, {640, 480}, {0, 60, 640, 360}},   // letterbox
        {{640, 480}, {1280, 720}, {160, 0, 960, 720}},  // pillarbox
        {{640, 480}, {640, 480}, {0, 0, 640, 480}},     // same size
        {{1920, 1080}, {1366, 768}, {0, 0, 1365, 768}}, // 1365.33 wide, truncated
        {{720, 1280}, {1280, 720}, {437, 0, 405, 720}}, // portrait into landscape: 405 wide, x 437.5
        {{1, 1000}, {100, 100}, {49, 0, 0, 100}},       // narrower than a pixel
        {{0, 0}, {640, 480}, {}},                       // nothing to fit
    };
    FrameConverter const converter;
    for (FitCase const& c : cases)
        EXPECT_EQ(converter.fitSourceSize(c.source, c.target), c.expected)
            << c.source.width() << "x" << c.source.height();
}

TEST(FrameConverter, CopiesOrSwizzlesPicturesOfTheSameSize)
{
    FrameConverter const converter;
    Picture source(kPixelFormatBGRA, 3, 2, 16);
    source.fill(bgra(1, 2, 3, 4));
    Picture copy(kPixelFormatBGRA, 3, 2, 16);
    ASSERT_TRUE(converter.convertFrom(source.description, copy.description));
    EXPECT_EQ(copy.bytes, source.bytes) << "the padding goes along with a plain copy";

    Picture rgba(kPixelFormatRGBA, 3, 2);
    std::uint8_t const pixel[4] = {0x10, 0x20, 0x30, 0x40}; // R, G, B, A
    for (int i = 0; i < 6; ++i)
        std::memcpy(rgba.bytes.data() + i * 4, pixel, 4);
    Picture swapped(kPixelFormatBGRA, 3, 2);
    ASSERT_TRUE(converter.convertFrom(rgba.description, swapped.description));
    // The last pixel, with R and B exchanged: bytes 10 20 30 40 become 30 20 10 40.
    EXPECT_EQ(swapped.at(2, 1), bgra(0x30, 0x20, 0x10, 0x40));

    EXPECT_FALSE(converter.convertFrom(source.description, source.description)) << "one buffer on both sides";
}

TEST(FrameConverter, LetterboxesOnBlackAndRefusesOtherFormatsAfterClearing)
{
    FrameConverter const converter;
    Picture source(kPixelFormatBGRA, 1280, 720);
    source.fill(bgra(0x20, 0x40, 0xC0, 0xFF));
    // 640 pixels take 2560 bytes, so each target row has 64 bytes of padding to step over.
    Picture target(kPixelFormatBGRA, 640, 480, 2624);
    ASSERT_TRUE(converter.convertFrom(source.description, target.description));
    // The scale is 0.5, so the picture covers rows 60 to 419; the samples sit on both sides of
    // each edge.
    EXPECT_EQ(target.at(320, 0), 0u);
    EXPECT_EQ(target.at(320, 59), 0u);
    EXPECT_EQ(target.at(0, 60), bgra(0x20, 0x40, 0xC0, 0xFF));
    EXPECT_EQ(target.at(639, 419), bgra(0x20, 0x40, 0xC0, 0xFF));
    EXPECT_EQ(target.at(320, 420), 0u);
    EXPECT_EQ(target.at(639, 479), 0u);

    // A swizzle is only done at equal size and stride; anything else in 'RGBA' is not drawn.
    Picture rgba(kPixelFormatRGBA, 64, 48);
    rgba.fill(0xFFFFFFFF);
    Picture other(kPixelFormatBGRA, 32, 24);
    EXPECT_FALSE(converter.convertFrom(rgba.description, other.description));
    EXPECT_EQ(other.bytes, std::vector<std::uint8_t>(other.bytes.size(), 0)) << "cleared all the same";
}

TEST(FrameConverter, ConvertsBetweenPixelBuffers)
{
    FrameConverter const converter;
    auto const sourcePicture = makePicture(kPixelFormatBGRA, 200, 100);
    auto const targetPicture = makePicture(kPixelFormatBGRA, 100, 100);
    ASSERT_TRUE(sourcePicture && targetPicture);
    // Declared ahead of the views below, the locks outlast every use of the base addresses.
    PixelBufferLock const sourceLock(*sourcePicture.get());
    PixelBufferLock const targetLock(*targetPicture.get());
    PixelBuffer const source(*sourcePicture.get());
    PixelBuffer const target(*targetPicture.get());
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            std::memcpy(source.baseAddress() + y * source.bytesPerRow() + x * 4, "\x11\x22\x33\xFF", 4);
    ASSERT_TRUE(converter.convertFromPixelBuffer(source, target));
    FrameDescription const d = converter.frameDescriptionFromPixelBuffer(target);
    EXPECT_EQ(d.bytesPerRow % 64, 0u);
    std::uint32_t top = 0, middle = 0;
    // 200 x 100 halves to 100 x 50, filling rows 25 to 74: row 10 is in the bar, row 50 in the
    // picture.
    std::memcpy(&top, d.buffer + 10 * d.bytesPerRow + 50 * 4, 4);
    std::memcpy(&middle, d.buffer + 50 * d.bytesPerRow + 50 * 4, 4);
    EXPECT_EQ(top, 0u) << "bars above a 100 x 50 picture at y 25";
    EXPECT_EQ(middle, bgra(0x11, 0x22, 0x33, 0xFF));
}
