/*
 * Draws waiting frames into plain memory and into pixel buffers and reads the bytes back. One
 * generator keeps its stripe position from call to call, so the tests count frames: the first
 * frame has the stripe at row 0 and each later one moves it by a row. Most use a picture path that
 * does not exist, which leaves black frames where the four stripe rows are easy to find.
 * LogCollector is set up before the generator because a failed picture read is logged during
 * construction.
 */
#include "camera_extension/waiting_frame_generator.h"

#include "camera_extension/pixel_buffer.h"
#include "tests/camera_extension/extension_test_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <vector>

using namespace camera_extension;
using extension_test::bgra;
using extension_test::kStripe;
using extension_test::LogCollector;
using extension_test::makePicture;

namespace {

std::uint32_t pixelAt(std::vector<std::uint8_t> const& bytes, std::size_t bytesPerRow, int x, int y)
{
    std::uint32_t value = 0;
    // Copying four bytes avoids reading the byte buffer through a pointer of another type, which
    // the language does not allow in general.
    std::memcpy(&value, bytes.data() + std::size_t(y) * bytesPerRow + std::size_t(x) * 4, 4);
    return value;
}

// The rows wholly in the stripe colour.
std::vector<int> stripeRows(std::vector<std::uint8_t> const& bytes, int width, int height, std::size_t bytesPerRow)
{
    std::vector<int> rows;
    for (int y = 0; y < height; ++y) {
        bool all = true;
        // Leaves the row at its first pixel of another colour; one such pixel is enough to reject
        // it.
        for (int x = 0; x < width && all; ++x)
            all = pixelAt(bytes, bytesPerRow, x, y) == kStripe;
        if (all)
            rows.push_back(y);
    }
    return rows;
}

// Draws one frame of a picture-less generator and answers the stripe's first row (-1 when it is not four rows).
int drawAndFindStripe(WaitingFrameGenerator& generator, std::vector<std::uint8_t>& bytes, int width, int height)
{
    std::size_t const bytesPerRow = std::size_t(width) * 4;
    // Refilled before every frame, so a stripe left from the previous frame cannot be found again.
    bytes.assign(bytesPerRow * height, 0x55);
    generator.runToBuffer(bytes.data(), width, height, bytesPerRow);
    std::vector<int> const rows = stripeRows(bytes, width, height, bytesPerRow);
    // The rows are collected in rising order without duplicates, so four rows with the last three
    // below the first must be adjacent.
    if (rows.size() != 4 || rows.back() != rows.front() + 3)
        return -1;
    return rows.front();
}

} // namespace

TEST(WaitingFrameGenerator, StripeRunsDownToTheLastRowsAndBackOneRowPerFrame)
{
    LogCollector log;
    WaitingFrameGenerator generator(QStringLiteral(":/no/such/picture.png"));
    std::vector<std::uint8_t> bytes;
    std::vector<int> seen;
    // The stripe is four rows high, so its last first row is 720 - 4 = 716. Down takes 717 frames
    // (0 to 716), back takes 716 (715 to 0), and two more show it turning at the top: 1435 in all.
    // Neither end is drawn twice in a row.
    for (int frame = 0; frame < 2 * 716 + 3; ++frame)
        seen.push_back(drawAndFindStripe(generator, bytes, 16, 720));
    std::vector<int> expected;
    for (int r = 0; r <= 716; ++r)
        expected.push_back(r);
    for (int r = 715; r >= 0; --r)
        expected.push_back(r);
    expected.push_back(1);
    expected.push_back(2);
    EXPECT_EQ(seen, expected);
}

TEST(WaitingFrameGenerator, SizeChangeStartsTheStripeAtTheTopAgain)
{
    LogCollector log;
    WaitingFrameGenerator generator(QStringLiteral(":/no/such/picture.png"));
    std::vector<std::uint8_t> bytes;
    for (int frame = 0; frame < 10; ++frame)
        drawAndFindStripe(generator, bytes, 8, 100);
    // The ten frames before used rows 0 to 9, so the eleventh is at 10.
    EXPECT_EQ(drawAndFindStripe(generator, bytes, 8, 100), 10);
    EXPECT_EQ(drawAndFindStripe(generator, bytes, 8, 120), 0);
    EXPECT_EQ(drawAndFindStripe(generator, bytes, 8, 120), 1) << "moving down";
    EXPECT_EQ(drawAndFindStripe(generator, bytes, 10, 120), 0) << "a change of width counts as well";
}

TEST(WaitingFrameGenerator, MissingPictureGivesBlackFramesWithTheStripeAndOneLogLine)
{
    LogCollector log;
    WaitingFrameGenerator generator(QStringLiteral(":/no/such/picture.png"));
    EXPECT_EQ(log.count("Unable to read waiting frame"), 1);

    int const width = 37, height = 20;
    std::size_t const bytesPerRow = 192; // padded rows: the padding is cleared too
    std::vector<std::uint8_t> bytes(bytesPerRow * height, 0x55);
    generator.runToBuffer(bytes.data(), width, height, bytesPerRow);
    generator.runToBuffer(bytes.data(), width, height, bytesPerRow);
    for (int y = 0; y < height; ++y)
        for (std::size_t x = 0; x < bytesPerRow; ++x) {
            // The second frame has moved the stripe to rows 1 to 4. It covers 37 * 4 = 148 of the
            // 192 bytes in a row; the remaining 44 stay zero even beside the stripe. In each
            // stripe pixel the first byte, blue in BGRA, is 0x88 and the other three are 0xFF.
            bool const stripe = y >= 1 && y < 5 && x < std::size_t(width) * 4;
            std::uint8_t const expected = stripe ? std::uint8_t(x % 4 == 0 ? 0x88 : 0xFF) : 0;
            ASSERT_EQ(bytes[y * bytesPerRow + x], expected) << "row " << y << " byte " << x;
        }
    EXPECT_EQ(log.count("Unable to read waiting frame"), 1) << "read once, at creation";
}

TEST(WaitingFrameGenerator, BundledPictureIsFittedWithRedAndBlueInPlace)
{
    LogCollector log;
    QImage const original(WaitingFrameGenerator::kDefaultPicturePath);
    ASSERT_FALSE(original.isNull());
    EXPECT_EQ(original.size(), QSize(640, 360));
    WaitingFrameGenerator generator;
    EXPECT_EQ(log.count("Unable to read waiting frame"), 0);

    // 640 x 360 into 640 x 480: 60 rows of black above and below.
    auto const picture = makePicture(kPixelFormatBGRA, 640, 480);
    ASSERT_TRUE(picture);
    media::PixelBuffer& buffer = *picture.get();
    generator.runToPixelBuffer(buffer);
    EXPECT_FALSE(buffer.isLocked()) << "the generator lets go of the lock it took";
    // Taken only after the check above, which needs the buffer unlocked, and held while the bytes
    // are copied out through the base address.
    PixelBufferLock const lock(buffer);
    std::vector<std::uint8_t> bytes(buffer.baseAddress(), buffer.baseAddress() + buffer.bytesPerRow() * 480);
    QRgb const corner = original.pixel(5, 5);
    // The width already fits, so the picture is not scaled and its pixel (5, 5) lands at (5, 5 +
    // 60). That permits an exact comparison; exchanged red and blue would fail it wherever the two
    // differ.
    EXPECT_EQ(pixelAt(bytes, buffer.bytesPerRow(), 5, 65),
              bgra(std::uint8_t(qBlue(corner)), std::uint8_t(qGreen(corner)), std::uint8_t(qRed(corner)), 0xFF));
    // Rows 0 to 59 and 420 to 479 are the bars. Their pixels are zero in all four bytes, alpha
    // included.
    EXPECT_EQ(pixelAt(bytes, buffer.bytesPerRow(), 5, 30), 0u);
    EXPECT_EQ(pixelAt(bytes, buffer.bytesPerRow(), 5, 470), 0u);
    EXPECT_EQ(pixelAt(bytes, buffer.bytesPerRow(), 5, 0), kStripe) << "the stripe is drawn over the bars";
}

TEST(WaitingFrameGenerator, PictureLowerThanTheStripeIsNotWrittenPast)
{
    LogCollector log;
    WaitingFrameGenerator generator(QStringLiteral(":/no/such/picture.png"));
    int const width = 8;
    std::size_t const bytesPerRow = 32;
    for (int height : {1, 2, 3}) {
        // Four spare rows follow the picture, as many as the stripe is high, so a stripe drawn in
        // full from any row of the picture would show up as changed bytes there.
        std::vector<std::uint8_t> bytes(bytesPerRow * (height + 4), 0x55);
        // Several frames are drawn because the stripe position is carried over, and a later
        // position could overrun where the first did not.
        for (int frame = 0; frame < 6; ++frame) {
            generator.runToBuffer(bytes.data(), width, height, bytesPerRow);
            for (std::size_t i = bytesPerRow * height; i < bytes.size(); ++i)
                ASSERT_EQ(bytes[i], 0x55) << "height " << height << " frame " << frame;
        }
    }
}

TEST(WaitingFrameGenerator, OnlyBgraPixelBuffersAreDrawnInto)
{
    LogCollector log;
    WaitingFrameGenerator generator(QStringLiteral(":/no/such/picture.png"));
    // Another 32-bit layout, which the picture is not converted into.
    auto const picture = makePicture(platform::media::pixel_format::ABGR, 16, 16);
    ASSERT_TRUE(picture);
    media::PixelBuffer& buffer = *picture.get();
    PixelBufferLock const lock(buffer);
    // A known fill makes any drawing visible: the refused buffer must keep its 0x55, not merely
    // cause a log line.
    std::memset(buffer.baseAddress(), 0x55, buffer.bytesPerRow() * 16);
    generator.runToPixelBuffer(buffer);
    EXPECT_EQ(log.count("Unsupported pixel format"), 1);
    EXPECT_EQ(buffer.baseAddress()[0], 0x55);
}
