// Block buffers, presentation times and the sample buffers that carry them.

#include "platform/media/block_buffer.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/pixel_buffer_pool.h"
#include "platform/media/sample_buffer.h"
#include "tests/support/page_faults.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using platform::media::BlockBuffer;
using platform::media::FourCC;
using platform::media::MediaTime;
using platform::media::PixelBuffer;
using platform::media::PixelBufferPool;
using platform::media::Ref;
using platform::media::SampleBuffer;
using platform::media::VideoFormatDescription;
namespace pixel_format = platform::media::pixel_format;
namespace codec_format = platform::media::codec_format;

namespace {

// Each row converts value/timescale seconds to milliseconds. 1/60 s is 16.67 ms, so truncation
// would give 16 where 17 is wanted. The negative half tells rounding methods apart: -1/2000 s is
// -0.5 ms, which must become -1, while adding a half and taking the floor would give 0.
TEST(MediaTime, ConvertsRoundingHalfAwayFromZero)
{
    struct Case
    {
        std::int64_t value;
        std::int32_t timescale;
        std::int64_t milliseconds;
    };
    // The last row is 5,000,000 s, or 450,000,000,000 ticks at 90 kHz. It must come out as
    // 5,000,000,000 ms, past the 4,294,967,296 at which a 32-bit result would wrap.
    Case const cases[] = {
        {1, 30, 33},    // 33.33
        {1, 60, 17},    // 16.67
        {-1, 60, -17},  // rounding is symmetric around zero
        {1, 2000, 1},   // exactly half
        {-1, 2000, -1}, // exactly half, negative
        {3, 2000, 2},   // 1.5
        {1, 3000, 0},   // 0.33
        {90000, 90000, 1000},
        {1234, 1000, 1234},
        // Beyond 2^32 ms (about 49.7 days at 90 kHz): no wrap.
        {std::int64_t(5000000) * 90000, 90000, std::int64_t(5000000) * 1000},
    };
    for (Case const& c : cases) {
        // The trace names the row in a failure message, since the expectations below are shared by
        // the whole table.
        SCOPED_TRACE(std::to_string(c.value) + "/" + std::to_string(c.timescale));
        MediaTime const converted = platform::media::convertScale(MediaTime::make(c.value, c.timescale), 1000);
        EXPECT_TRUE(converted.isValid());
        EXPECT_EQ(converted.timescale, 1000);
        EXPECT_EQ(converted.value, c.milliseconds);
    }
}

// Bad times are reported through isValid() and not by throwing, so an invalid time can pass
// through a conversion and still be recognised afterwards.
TEST(MediaTime, InvalidInOrOverflowGivesInvalid)
{
    using platform::media::convertScale;
    EXPECT_FALSE(MediaTime().isValid());
    EXPECT_FALSE(MediaTime::make(5, 0).isValid());
    EXPECT_FALSE(MediaTime::make(5, -1).isValid());
    EXPECT_FALSE(convertScale(MediaTime::invalid(), 1000).isValid());
    // The target timescale is held to the same rule as a time's own: zero gives an invalid result
    // even though the input is valid.
    EXPECT_FALSE(convertScale(MediaTime::make(1, 30), 0).isValid());
    // The largest 64-bit count of whole seconds would need a thousand times that number of
    // milliseconds, which does not fit.
    EXPECT_FALSE(convertScale(MediaTime::make(std::numeric_limits<std::int64_t>::max(), 1), 1000).isValid());
    // The same value already in milliseconds converts to itself. Multiplying by 1000 in 64 bits
    // before dividing would overflow here, so a conversion may refuse a result that does not fit
    // but not a large intermediate product.
    EXPECT_TRUE(convertScale(MediaTime::make(std::numeric_limits<std::int64_t>::max(), 1000), 1000).isValid());
}

TEST(BlockBuffer, SegmentsReadInOrderAndOnlyWithinOneAreContiguous)
{
    // Different sizes and fill values keep the two segments apart: offsets 0 to 9 belong to the
    // first and 10 to 15 to the second.
    std::vector<std::uint8_t> first(10, 1);
    std::vector<std::uint8_t> second(6, 2);
    int releases = 0;
    // Each segment is a pointer, a length and a callback for giving the memory back. The pointer
    // checks below expect the addresses of these vectors, so the segments are lent and not copied,
    // and the vectors have to outlive the buffer.
    auto bytes = Ref<BlockBuffer>::adopt(BlockBuffer::createWithSegments(
        {{first.data(), first.size(), [&] { ++releases; }}, {second.data(), second.size(), [&] { ++releases; }}}));
    EXPECT_EQ(bytes->dataLength(), 16u);

    std::size_t length = 0;
    EXPECT_EQ(bytes->dataPointer(0, &length), first.data());
    EXPECT_EQ(length, 10u);
    // Offset 12 is past the first segment's 10 bytes, so it lands 2 bytes into the second and 6 -
    // 2 = 4 bytes remain. The length is what can be read from that pointer, not what is left in
    // the whole buffer.
    EXPECT_EQ(bytes->dataPointer(12, &length), second.data() + 2);
    EXPECT_EQ(length, 4u);
    // An offset equal to the total length is already outside. The length is set to 0 as well, so
    // the 4 from the previous call does not linger.
    EXPECT_EQ(bytes->dataPointer(16, &length), nullptr);
    EXPECT_EQ(length, 0u);

    EXPECT_TRUE(bytes->isRangeContiguous(0, 10));
    // The eleventh byte lies in the second segment, so one pointer cannot cover the range.
    EXPECT_FALSE(bytes->isRangeContiguous(0, 11));
    EXPECT_TRUE(bytes->isRangeContiguous(10, 6));
    // 10 + 7 = 17 runs past the 16 bytes held, which is answered with false and not with an
    // exception.
    EXPECT_FALSE(bytes->isRangeContiguous(10, 7));
    // Even an empty range needs a start inside a segment, and offset 16 has none.
    EXPECT_FALSE(bytes->isRangeContiguous(16, 0));

    // Dropping the last reference runs each segment's callback once, hence two releases.
    bytes = Ref<BlockBuffer>();
    EXPECT_EQ(releases, 2);
}

TEST(BlockBuffer, RefusesEmptyOrNullBlocks)
{
    std::uint8_t byte = 0;
    int releases = 0;
    EXPECT_THROW(BlockBuffer::create(0), std::invalid_argument);
    EXPECT_THROW(BlockBuffer::createWithSegments({}), std::invalid_argument);
    // The valid block comes before the null one on purpose. Its callback must not run when the
    // call throws, or the caller, who still owns the memory, would see it released twice.
    EXPECT_THROW(BlockBuffer::createWithSegments({{&byte, 1, [&] { ++releases; }}, {nullptr, 4, {}}}),
                 std::invalid_argument);
    EXPECT_THROW(BlockBuffer::createWithSegments({{&byte, 0, [&] { ++releases; }}}), std::invalid_argument);
    EXPECT_EQ(releases, 0) << "a refused block stays the caller's";

    // A buffer made from a length alone has one contiguous block, and its bytes start as zero.
    auto own = Ref<BlockBuffer>::adopt(BlockBuffer::create(5));
    std::size_t length = 0;
    std::uint8_t const* data = own->dataPointer(0, &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + 5), std::vector<std::uint8_t>(5, 0));
}

TEST(SampleBuffer, CarriesAPixelBufferWithItsFormat)
{
    auto pixels = Ref<PixelBuffer>::adopt(PixelBuffer::create(pixel_format::NV12, 64, 48));
    MediaTime const time = MediaTime::make(3003, 90000);
    auto sample = Ref<SampleBuffer>::adopt(SampleBuffer::createForPixelBuffer(pixels.get(), time));
    // One reference is held by this test and one by the sample. Both refer to the same pixel
    // buffer, as the pointer comparison confirms.
    EXPECT_EQ(pixels->retainCount(), 2u);
    EXPECT_EQ(sample->pixelBuffer(), pixels.get());
    EXPECT_EQ(sample->blockBuffer(), nullptr);
    EXPECT_EQ(sample->formatDescription().mediaSubtype, pixel_format::NV12);
    EXPECT_EQ(sample->formatDescription().width, 64);
    EXPECT_EQ(sample->formatDescription().height, 48);
    EXPECT_EQ(sample->presentationTimeStamp().value, 3003);
    EXPECT_EQ(sample->presentationTimeStamp().timescale, 90000);
    // Destroying the sample must give back its reference, leaving the test's own.
    sample = Ref<SampleBuffer>();
    EXPECT_EQ(pixels->retainCount(), 1u);

    EXPECT_THROW(SampleBuffer::createForPixelBuffer(nullptr, time), std::invalid_argument);
}

// Uncompressed formats have a size that follows from their dimensions, so a short buffer is
// refused. Compressed ones can have any length, and there the subtype and positive dimensions are
// what is checked.
TEST(SampleBuffer, BlockBufferMustHoldTheFrameItDescribes)
{
    struct Case
    {
        char const* name;
        VideoFormatDescription format;
        std::size_t bytes;
        bool accepted;
    };
    // YUYV stores two pixels in 4 bytes: 4x2 needs 16, and a width of 3 rounds up to two pairs, so
    // 8 bytes are needed and 6 are too few. I420 at 4x4 needs 16 luma bytes plus two 2x2 chroma
    // planes of 4 each, 24 in total.
    Case const cases[] = {
        {"JPEG of any length",
         {
             codec_format::JPEG,
             1920,
             1080,
         },
         3,
         true},
        {"motion JPEG", {codec_format::JPEGOpenDML, 640, 480}, 1000, true},
        {"YUYV frame exactly", {pixel_format::YUYV, 4, 2}, 16, true},
        {"YUYV frame one byte short", {pixel_format::YUYV, 4, 2}, 15, false},
        {"odd-width YUYV counts whole pairs", {pixel_format::YUYV, 3, 1}, 6, false},
        {"I420 with its chroma planes", {pixel_format::I420, 4, 4}, 24, true},
        {"I420 without them", {pixel_format::I420, 4, 4}, 16, false},
        {"zero width", {pixel_format::BGRA, 0, 4}, 64, false},
        {"negative height", {codec_format::JPEG, 4, -4}, 64, false},
        {"H.264 units", {codec_format::H264, 640, 480}, 1000, true},
        {"unknown subtype", {platform::media::makeFourCC('h', 'v', 'c', '1'), 4, 4}, 64, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = Ref<BlockBuffer>::adopt(BlockBuffer::create(c.bytes));
        if (c.accepted) {
            // An invalid presentation time is accepted and kept as it is; a missing time does not
            // stop a sample from being made.
            auto sample = Ref<SampleBuffer>::adopt(
                SampleBuffer::createForBlockBuffer(bytes.get(), c.format, MediaTime::invalid()));
            EXPECT_EQ(sample->blockBuffer(), bytes.get());
            EXPECT_EQ(sample->pixelBuffer(), nullptr);
            EXPECT_FALSE(sample->presentationTimeStamp().isValid());
        } else {
            EXPECT_THROW(SampleBuffer::createForBlockBuffer(bytes.get(), c.format, MediaTime::invalid()),
                         std::invalid_argument);
            // A refused call must not leave a reference behind, or the block buffer would never be
            // freed.
            EXPECT_EQ(bytes->retainCount(), 1u);
        }
    }
    EXPECT_THROW(SampleBuffer::createForBlockBuffer(nullptr, {codec_format::JPEG, 4, 4}, MediaTime::invalid()),
                 std::invalid_argument);
}

// A sample may lack both pixels and bytes, but its format is still checked: subtype 0 and a height
// of 0 are each refused.
TEST(SampleBuffer, AFrameWithoutDataStillNeedsAFormat)
{
    auto sample =
        Ref<SampleBuffer>::adopt(SampleBuffer::createWithoutData({pixel_format::BGRA, 8, 8}, MediaTime::make(1, 1)));
    EXPECT_EQ(sample->pixelBuffer(), nullptr);
    EXPECT_EQ(sample->blockBuffer(), nullptr);
    EXPECT_THROW(SampleBuffer::createWithoutData({0, 8, 8}, MediaTime::invalid()), std::invalid_argument);
    EXPECT_THROW(SampleBuffer::createWithoutData({pixel_format::BGRA, 8, 0}, MediaTime::invalid()),
                 std::invalid_argument);
}

// A copy owns its bytes: the lent buffer goes back to its owner while the copy lives, and every plane row reads
// the same whatever padding the source had.
TEST(SampleBuffer, ACopyHoldsTheSameFrameInMemoryOfItsOwn)
{
    int const width = 6, height = 4;
    std::size_t const lumaStride = 8, chromaStride = 10; // padded beyond the 6 bytes a row takes
    // NV12 has half as many chroma rows as luma rows: 8 * 4 + 10 * 4 / 2 = 52 bytes. The strides
    // differ so that using one plane's stride for the other reads the wrong bytes.
    std::vector<std::uint8_t> lent(lumaStride * height + chromaStride * height / 2);
    for (std::size_t i = 0; i < lent.size(); ++i)
        lent[i] = std::uint8_t(i * 7 + 1);
    int released = 0;
    bool reachable = true;
    PixelBuffer::Memory memory;
    memory.data = lent.data();
    memory.byteCount = lent.size();
    memory.release = [&] { ++released; };
    // The callback's result decides whether the pixels can be locked. It captures the flag by
    // reference, so changing the flag later affects buffers that were made earlier.
    memory.lock = [&] { return reachable; };
    auto pixels = Ref<PixelBuffer>::adopt(PixelBuffer::createWithMemory(
        pixel_format::NV12, width, height, {{0, lumaStride}, {lumaStride * height, chromaStride}}, memory));
    MediaTime const time = MediaTime::make(1001, 30000);
    auto source = Ref<SampleBuffer>::adopt(SampleBuffer::createForPixelBuffer(pixels.get(), time));
    // The source sample now holds the last reference to the lent pixels, so dropping it further
    // down is what triggers the release.
    pixels = Ref<PixelBuffer>();

    auto copy = Ref<SampleBuffer>::adopt(SampleBuffer::createCopy(*source.get()));
    ASSERT_TRUE(copy);
    source = Ref<SampleBuffer>();
    EXPECT_EQ(released, 1) << "the lent memory went back while the copy lives";
    EXPECT_EQ(copy->presentationTimeStamp().value, 1001);
    EXPECT_EQ(copy->presentationTimeStamp().timescale, 30000);
    PixelBuffer* const copied = copy->pixelBuffer();
    ASSERT_TRUE(copied);
    ASSERT_TRUE(copied->lockBaseAddress(PixelBuffer::LockMode::ReadOnly));
    // Each side is indexed with its own stride, and just the 6 visible bytes of a row are
    // compared, because the copy may choose a different padding.
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(copied->baseAddressOfPlane(0)[row * copied->bytesPerRowOfPlane(0) + x],
                      lent[row * lumaStride + x]);
    // A chroma row holds three two-byte pairs for 6 pixels, so it is also 6 bytes wide, but there
    // are 2 rows.
    for (int row = 0; row < height / 2; ++row)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(copied->baseAddressOfPlane(1)[row * copied->bytesPerRowOfPlane(1) + x],
                      lent[lumaStride * height + row * chromaStride + x]);
    copied->unlockBaseAddress(PixelBuffer::LockMode::ReadOnly);

    // Pixels that cannot be reached now give no copy, and no lock is left behind.
    released = 0;
    auto again = Ref<PixelBuffer>::adopt(PixelBuffer::createWithMemory(
        pixel_format::NV12, width, height, {{0, lumaStride}, {lumaStride * height, chromaStride}}, memory));
    auto unreachable = Ref<SampleBuffer>::adopt(SampleBuffer::createForPixelBuffer(again.get(), time));
    // The flag is cleared after the sample exists, so the failure arises while copying. It comes
    // back as null, not as an exception.
    reachable = false;
    EXPECT_EQ(SampleBuffer::createCopy(*unreachable.get()), nullptr);
    EXPECT_FALSE(again->isLocked());

    // Compressed bytes in several blocks come out as one block with the same bytes.
    std::vector<std::uint8_t> first{1, 2, 3}, second{4, 5};
    auto bytes = Ref<BlockBuffer>::adopt(
        BlockBuffer::createWithSegments({{first.data(), first.size(), {}}, {second.data(), second.size(), {}}}));
    VideoFormatDescription const jpeg{codec_format::JPEGOpenDML, 16, 16};
    auto compressed = Ref<SampleBuffer>::adopt(SampleBuffer::createForBlockBuffer(bytes.get(), jpeg, time));
    auto compressedCopy = Ref<SampleBuffer>::adopt(SampleBuffer::createCopy(*compressed.get()));
    ASSERT_TRUE(compressedCopy && compressedCopy->blockBuffer());
    EXPECT_NE(compressedCopy->blockBuffer(), bytes.get());
    std::size_t length = 0;
    // The reported length is that of the contiguous run at offset 0. A copy that kept the segments
    // apart would report 3 here, not 5.
    std::uint8_t const* data = compressedCopy->blockBuffer()->dataPointer(0, &length);
    ASSERT_EQ(length, 5u);
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + 5), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(compressedCopy->formatDescription().mediaSubtype, codec_format::JPEGOpenDML);
}

// A producer that copies frame after frame of one size, letting each copy go later, takes the copies' memory from
// its pool: none is made and cleared for each frame (which faults in every page of it again once the allocator gave
// the last one back to the system), and each copy still holds its own frame's pixels. A frame of another size
// replaces the pool.
TEST(SampleBuffer, PooledCopiesReuseTheirMemory)
{
    constexpr int width = 1280;
    constexpr int height = 720;
    auto source = Ref<PixelBuffer>::adopt(PixelBuffer::create(pixel_format::BGRA, width, height));
    // Starts empty; createCopy fills it on the first frame and is handed the same pointer for each
    // later one.
    std::shared_ptr<PixelBufferPool> pool;
    // A short delay: a few copies are held at once, the oldest let go as each new one comes.
    std::deque<Ref<SampleBuffer>> delayed;
    // The first copies have to create their buffers and touch new pages, so their faults are left
    // out of the count. With four copies alive at the peak, the pool stops growing at the fourth
    // frame.
    constexpr int kWarmUp = 5;
    constexpr int kFrames = 40;
    long faults = 0;
    for (int frame = 0; frame < kWarmUp + kFrames; ++frame) {
        ASSERT_TRUE(source->lockBaseAddress(PixelBuffer::LockMode::ReadWrite));
        // The whole frame is filled with its own number, which is also its presentation time, so a
        // copy can later be checked against its time stamp. The highest number, 44, fits in a
        // byte.
        std::memset(source->baseAddress(), frame, source->dataSize());
        source->unlockBaseAddress(PixelBuffer::LockMode::ReadWrite);
        auto sample =
            Ref<SampleBuffer>::adopt(SampleBuffer::createForPixelBuffer(source.get(), MediaTime::make(frame, 30)));
        // The counter is read right around the copy, which keeps faults from filling the source
        // out of the result.
        long const before = test_support::minorPageFaults();
        auto copy = Ref<SampleBuffer>::adopt(SampleBuffer::createCopy(*sample.get(), &pool));
        if (frame >= kWarmUp)
            faults += test_support::minorPageFaults() - before;
        ASSERT_TRUE(copy && copy->pixelBuffer());
        delayed.push_back(copy);
        if (delayed.size() > 3) {
            // The oldest copy is checked after three newer ones were made. Had the pool handed out
            // memory still in use, a later frame's number would show up here.
            PixelBuffer* const oldest = delayed.front()->pixelBuffer();
            ASSERT_TRUE(oldest->lockBaseAddress(PixelBuffer::LockMode::ReadOnly));
            std::uint8_t const expected = std::uint8_t(delayed.front()->presentationTimeStamp().value);
            for (int row = 0; row < height; row += 71)
                EXPECT_EQ(oldest->baseAddress()[std::size_t(row) * oldest->bytesPerRow() + width * 4 - 1], expected);
            oldest->unlockBaseAddress(PixelBuffer::LockMode::ReadOnly);
            delayed.pop_front();
        }
    }
    double const perFrame = double(faults) / kFrames;
    // Without row padding a frame is 1280 * 720 * 4 = 3,686,400 bytes, or 900 pages of 4 KiB. The
    // limit is then 45 faults a copy, far below what touching a fresh frame would cost.
    double const pagesOfAFrame = double(source->dataSize()) / double(sysconf(_SC_PAGESIZE));
    std::printf("%.1f minor page faults a copy over %d copies (a frame is %.0f pages)\n", perFrame, kFrames,
                pagesOfAFrame);
    EXPECT_LT(perFrame, pagesOfAFrame / 20);
    ASSERT_TRUE(pool);
    // Three copies stay in the queue while the next is made, so four buffers are enough for all 45
    // frames.
    EXPECT_EQ(pool->bufferCount(), 4u);

    // Holding the old pool keeps its address from being reused, so the comparison with the new
    // pool's pointer below is reliable.
    std::shared_ptr<PixelBufferPool> const camerasPool = pool;
    auto small = Ref<PixelBuffer>::adopt(PixelBuffer::create(pixel_format::NV12, 4, 2));
    auto smallSample = Ref<SampleBuffer>::adopt(SampleBuffer::createForPixelBuffer(small.get(), MediaTime::make(0, 1)));
    auto smallCopy = Ref<SampleBuffer>::adopt(SampleBuffer::createCopy(*smallSample.get(), &pool));
    ASSERT_TRUE(pool);
    EXPECT_NE(pool, camerasPool);
    EXPECT_EQ(pool->pixelFormat(), pixel_format::NV12);
    EXPECT_EQ(smallCopy->pixelBuffer()->width(), 4);
}

} // namespace
