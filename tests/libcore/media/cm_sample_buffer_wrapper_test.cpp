/*
 * Checks how a CMSampleBufferWrapper presents a captured sample buffer, holding either a pixel
 * buffer or a block of bytes, as address, planes, strides, times and a QImage view. Two small
 * helpers build the samples, and a third holds the expectations for a wrapper whose data cannot be
 * used. The tests follow one chain of ownership: the wrapper retains the sample and keeps its
 * pixels locked, and images mapped from it point straight into that memory. So most checks compare
 * addresses and lock state rather than pixel contents. Refusals matter as much as successes here,
 * since a view larger than the memory behind it would read out of bounds.
 */
#include "libcore/media/cm_sample_buffer_wrapper.h"

#include "libcore/media/image_sample.h"
#include "libcore/media/raw_frame_sample.h"
#include "platform/media/block_buffer.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

using core::media::CMSampleBufferWrapper;
using core::media::PixelFormat;
using core::media::Plane;
using platform::media::BlockBuffer;
using platform::media::MediaTime;
using platform::media::Ref;
using platform::media::SampleBuffer;
using platform::media::VideoFormatDescription;
// Named apart from this library's own PixelBuffer, which other tests of the program also use.
using CapturePixelBuffer = platform::media::PixelBuffer;
namespace pixel_format = platform::media::pixel_format;
namespace codec_format = platform::media::codec_format;

namespace {

// The create call hands over a reference that adopt takes without retaining again, which is why
// later checks can count exactly one reference for the test itself. The default time of 1/30 s is
// also relied on: it is the 33 ms start time expected of the image sample further down.
Ref<SampleBuffer> pixelSample(CapturePixelBuffer* pixels, MediaTime time = MediaTime::make(1, 30))
{
    return Ref<SampleBuffer>::adopt(SampleBuffer::createForPixelBuffer(pixels, time));
}

Ref<SampleBuffer> blockSample(BlockBuffer* bytes, VideoFormatDescription const& format)
{
    return Ref<SampleBuffer>::adopt(SampleBuffer::createForBlockBuffer(bytes, format, MediaTime::make(2, 1)));
}

// Shared by the cases where a wrapper can be built but its data cannot be used. Such a wrapper
// must agree with itself on every question, so a caller that skips isValid still gets a null
// address and zero sizes.
void expectDescribesNothing(CMSampleBufferWrapper& wrapper)
{
    EXPECT_FALSE(wrapper.isValid());
    EXPECT_EQ(wrapper.buffer(), nullptr);
    EXPECT_EQ(wrapper.byteCount(), 0u);
    EXPECT_EQ(wrapper.planeCount(), 0u);
    QImage image(2, 2, QImage::Format_RGB32);
    // Remembering the address is enough to notice a replaced image, and constBits reads it without
    // making the image detach.
    uchar const* const before = image.constBits();
    EXPECT_FALSE(wrapper.mapToImage(image));
    EXPECT_EQ(image.constBits(), before) << "the image must be left as it was";
}

TEST(CMSampleBufferWrapper, TwoPlaneFrameIsDescribedInPlaceAndStaysLocked)
{
    auto pixels = Ref<CapturePixelBuffer>::adopt(CapturePixelBuffer::create(pixel_format::NV12, 1280, 720));
    auto sample = pixelSample(pixels.get());
    {
        // The inner block bounds the wrapper's life, so that the unlock and the release can be
        // checked after it while the pixels and the sample are still held outside.
        auto wrapper = std::make_shared<CMSampleBufferWrapper>(sample.get());
        EXPECT_TRUE(pixels->isLocked()) << "the pixels stay locked while the wrapper lives";
        // One reference is the test's own and the other is the wrapper's.
        EXPECT_EQ(sample->retainCount(), 2u);
        EXPECT_EQ(wrapper->nativePtr(), sample.get());

        EXPECT_TRUE(wrapper->isValid());
        EXPECT_EQ(wrapper->size(), QSize(1280, 720));
        EXPECT_EQ(wrapper->format(), PixelFormat::NV12);
        EXPECT_EQ(wrapper->nativePixelFormat(), pixel_format::NV12);
        ASSERT_EQ(wrapper->planeCount(), 2u);
        Plane const luma = wrapper->plane(0);
        Plane const chroma = wrapper->plane(1);
        EXPECT_EQ(luma.data, pixels->baseAddressOfPlane(0));
        EXPECT_EQ(luma.width, 1280u);
        EXPECT_EQ(luma.height, 720u);
        EXPECT_EQ(chroma.data, pixels->baseAddressOfPlane(1));
        // Chroma is counted in pairs of samples, halved both ways: 1280 x 720 luma gives 640 x 360
        // pairs. Each pair takes two bytes, so a chroma row needs as many bytes as a luma row.
        EXPECT_EQ(chroma.width, 640u);
        EXPECT_EQ(chroma.height, 360u);
        EXPECT_EQ(chroma.bytesPerRow, pixels->bytesPerRowOfPlane(1));
        EXPECT_EQ(wrapper->buffer(), luma.data);
        // The total is built from row lengths, not widths, so any padding counts. Without padding
        // it would be 1280 * 720 + 1280 * 360 = 1382400 bytes.
        EXPECT_EQ(wrapper->byteCount(), luma.bytesPerRow * 720 + chroma.bytesPerRow * 360);
        EXPECT_EQ(wrapper->stride(1), int(chroma.bytesPerRow));
        // Planes that do not exist: the stride falls back to the whole buffer's, the plane record is all zeros.
        EXPECT_EQ(wrapper->stride(5), int(pixels->bytesPerRow()));
        EXPECT_EQ(wrapper->stride(-1), int(pixels->bytesPerRow()));
        // With two planes, 2 is the first index past the end, and -1 covers the negative side.
        for (int missing : {2, -1}) {
            Plane const none = wrapper->plane(missing);
            EXPECT_EQ(none.data, nullptr);
            EXPECT_EQ(none.width + none.height + none.bytesPerRow, 0u);
        }

        CMSampleBufferWrapper::DataDesc const desc = wrapper->constDataDesc();
        EXPECT_TRUE(desc.isPixelBuffer);
        EXPECT_FALSE(desc.isBlockBuffer);
        EXPECT_EQ(desc.nativeObject, pixels.get());
        EXPECT_EQ(desc.planes.size(), 2u);

        // A raw frame sample answers from the native sample.
        core::media::RawFrameSample raw;
        // The raw sample lives in the same inner block as the wrapper, so any reference it keeps
        // is gone before the lock is checked again below.
        raw.setNativeSample(wrapper);
        EXPECT_EQ(raw.planeCount(), 2);
        EXPECT_EQ(raw.data(), luma.data);
        EXPECT_TRUE(raw.isValid());
    }
    EXPECT_FALSE(pixels->isLocked()) << "the last wrapper reference unlocks";
    EXPECT_EQ(sample->retainCount(), 1u) << "and releases the sample buffer";
}

TEST(CMSampleBufferWrapper, JpegFrameInABlockBufferHasNoStrideAndNoView)
{
    auto bytes = Ref<BlockBuffer>::adopt(BlockBuffer::create(5000));
    auto sample = blockSample(bytes.get(), {codec_format::JPEGOpenDML, 1920, 1080});
    CMSampleBufferWrapper wrapper(sample.get());
    EXPECT_TRUE(wrapper.isValid());
    EXPECT_EQ(wrapper.format(), PixelFormat::MJPG);
    // Compressed data has no rows, so stride and plane count are zero although the wrapper is
    // valid. Code that walks rows must not take isValid alone as permission.
    EXPECT_EQ(wrapper.stride(0), 0);
    EXPECT_EQ(wrapper.planeCount(), 0u);
    EXPECT_EQ(wrapper.byteCount(), 5000u);
    EXPECT_EQ(wrapper.buffer(), bytes->dataPointer(0, nullptr));
    CMSampleBufferWrapper::DataDesc const desc = wrapper.constDataDesc();
    EXPECT_TRUE(desc.isBlockBuffer);
    EXPECT_FALSE(desc.isPixelBuffer);
    EXPECT_EQ(desc.nativeObject, bytes.get());
    // A 1920 x 1080 view of 32-bit pixels over 5000 bytes of JPEG would read far past them.
    QImage image;
    // The view would span 1920 * 1080 * 4 = 8294400 bytes, against the 5000 that exist.
    EXPECT_FALSE(wrapper.mapToImage(image));
    EXPECT_TRUE(image.isNull());
    EXPECT_TRUE(wrapper.lockData()) << "nothing to lock is not a failure";
    EXPECT_TRUE(wrapper.unlockData());
}

TEST(CMSampleBufferWrapper, BgraFrameMapsToAReadOnlyViewOfItsPixels)
{
    auto pixels = Ref<CapturePixelBuffer>::adopt(CapturePixelBuffer::create(pixel_format::BGRA, 7, 3));
    auto sample = pixelSample(pixels.get());
    auto wrapper = std::make_shared<CMSampleBufferWrapper>(sample.get());
    // The wrapper already holds its own lock, so this pair nests inside it, and the address must
    // stay usable after the inner unlock. Writing only now, after the wrapper was built, also
    // shows that it took no snapshot: the 0x11 has to appear in the image mapped later.
    ASSERT_TRUE(pixels->lockBaseAddress(CapturePixelBuffer::LockMode::ReadWrite));
    pixels->baseAddress()[0] = 0x11;
    ASSERT_TRUE(pixels->unlockBaseAddress(CapturePixelBuffer::LockMode::ReadWrite));

    QImage image;
    ASSERT_TRUE(wrapper->mapToImage(image));
    EXPECT_EQ(image.constBits(), wrapper->buffer()) << "a view, not a copy";
    EXPECT_EQ(image.size(), QSize(7, 3));
    // The view must take over the buffer's row length, which may exceed the 7 * 4 = 28 bytes of
    // pixels; otherwise each row after the first would start at the wrong place.
    EXPECT_EQ(image.bytesPerLine(), int(pixels->bytesPerRow()));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.constBits()[0], 0x11);
    // Painting into the view detaches it: the locked capture memory is never written through it.
    image.setPixel(0, 0, 0xff223344);
    EXPECT_NE(image.constBits(), wrapper->buffer());
    // On a little-endian machine the painted colour's first byte is 0x44, so a write that reached
    // the capture memory would show here.
    EXPECT_EQ(wrapper->buffer()[0], 0x11);

    // An image sample over the wrapper shows it and takes its times from it.
    core::media::ImageSample imageSample;
    imageSample.setNativeSample(wrapper);
    EXPECT_EQ(imageSample.image().constBits(), wrapper->buffer());
    EXPECT_EQ(imageSample.startTime().count(), 33);
    // The end time is set once through the image sample and once through the wrapper, and each
    // side must see the other's change. Two separate copies of the value would drift apart.
    imageSample.setEndTime(std::chrono::milliseconds(66));
    EXPECT_EQ(wrapper->endTimestamp().count(), 66);
    EXPECT_EQ(imageSample.endTime().count(), 66);
    wrapper->setEndTime(std::chrono::milliseconds(70));
    EXPECT_EQ(imageSample.endTime().count(), 70);
}

// A frame its producer marks opaque maps to 32-bit RGB, the same bytes, so that it is drawn as hiding what lies
// under it; an unmarked one may hold any alpha and stays premultiplied. The mark goes with the frame's copies.
TEST(CMSampleBufferWrapper, FramesMarkedOpaqueMapWithoutAnAlphaChannel)
{
    auto pixels = Ref<CapturePixelBuffer>::adopt(CapturePixelBuffer::create(pixel_format::BGRA, 5, 2));
    auto bytes = Ref<BlockBuffer>::adopt(BlockBuffer::create(4 * 4 * 4));
    VideoFormatDescription opaqueBlock{pixel_format::BGRA, 4, 4};
    // For a block the mark travels in the format description, while for pixels it is an argument
    // when the sample is made.
    opaqueBlock.opaque = true;
    // This sample shares its pixel buffer with the unmarked row of the table, so the two can only
    // map differently if the mark belongs to the sample and not to the pixels.
    auto const opaquePixels = Ref<SampleBuffer>::adopt(
        SampleBuffer::createForPixelBuffer(pixels.get(), MediaTime::make(1, 30), /*opaque=*/true));
    struct Row
    {
        char const* name;
        Ref<SampleBuffer> sample;
        QImage::Format form;
    };
    Row const rows[] = {
        {"pixels", pixelSample(pixels.get()), QImage::Format_ARGB32_Premultiplied},
        {"pixels marked opaque", opaquePixels, QImage::Format_RGB32},
        {"copy of pixels marked opaque", Ref<SampleBuffer>::adopt(SampleBuffer::createCopy(*opaquePixels.get())),
         QImage::Format_RGB32},
        {"block", blockSample(bytes.get(), {pixel_format::BGRA, 4, 4}), QImage::Format_ARGB32_Premultiplied},
        {"block marked opaque", blockSample(bytes.get(), opaqueBlock), QImage::Format_RGB32},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // A missing sample ends the test here, before the wrapper's constructor would throw on
        // null.
        ASSERT_TRUE(row.sample);
        CMSampleBufferWrapper wrapper(row.sample.get());
        // Declared after the wrapper and so destroyed before it: the view must not outlive the
        // lock that keeps its bytes in place.
        QImage image;
        ASSERT_TRUE(wrapper.mapToImage(image));
        EXPECT_EQ(image.format(), row.form);
        EXPECT_EQ(image.constBits(), wrapper.buffer()) << "a view, not a copy";
    }
}

TEST(CMSampleBufferWrapper, ViewsThatWouldLeaveTheMemoryAreRefused)
{
    // 16-bit rows are half as long as a 32-bit view of the same width reads.
    auto uyvy = Ref<CapturePixelBuffer>::adopt(CapturePixelBuffer::create(pixel_format::UYVY, 16, 4));
    // The Ref returned by the helper dies at the end of this statement, so from here on the
    // wrapper's own reference keeps the sample alive. For 16 pixels a row holds 32 bytes of
    // colour, where a 32-bit view would read 64.
    CMSampleBufferWrapper packed(pixelSample(uyvy.get()).get());
    EXPECT_TRUE(packed.isValid());
    QImage image;
    EXPECT_FALSE(packed.mapToImage(image));

    // A block of BGRA bytes one row short of the frame is no frame at all.
    auto bytes = Ref<BlockBuffer>::adopt(BlockBuffer::create(4 * 4 * 4));
    // The 64 bytes are exactly four rows of 16, the smallest block that can hold this frame, so
    // the size check has to accept equality.
    CMSampleBufferWrapper exact(blockSample(bytes.get(), {pixel_format::BGRA, 4, 4}).get());
    EXPECT_TRUE(exact.isValid());
    EXPECT_EQ(exact.stride(0), 16);
    EXPECT_TRUE(exact.mapToImage(image));
    EXPECT_EQ(image.constBits(), exact.buffer());

    // Tightly packed 24-bit rows do not follow the engine's rows padded to whole words: readers would run one
    // byte past the block.
    auto tight = Ref<BlockBuffer>::adopt(BlockBuffer::create(3 * 2));
    // One 24-bit pixel takes 3 bytes, padded to 4 per row. The second row would then cover bytes 4
    // to 6, while the block ends after byte 5.
    CMSampleBufferWrapper shortRows(blockSample(tight.get(), {pixel_format::BGR24, 1, 2}).get());
    expectDescribesNothing(shortRows);
}

TEST(CMSampleBufferWrapper, UyvaStrideIsTheColourRowsOnly)
{
    auto pixels = Ref<CapturePixelBuffer>::adopt(CapturePixelBuffer::create(pixel_format::UYVA, 10, 2));
    CMSampleBufferWrapper wrapper(pixelSample(pixels.get()).get());
    EXPECT_EQ(wrapper.format(), PixelFormat::UYVA);
    // Index -1 asks for the buffer as a whole, and the answer is the row length of the colour
    // plane alone, without the alpha plane's bytes. Plane 1 still reports its own row length.
    EXPECT_EQ(wrapper.stride(-1), int(core::media::calculateStride(PixelFormat::UYVA, 10)));
    EXPECT_EQ(wrapper.stride(1), int(pixels->bytesPerRowOfPlane(1)));
}

// Times are rounded to the nearest millisecond, not cut off: 1/60 s is 16.67 ms and gives 17, its
// negative gives -17, and the exact half of 1/2000 s goes up to 1. An invalid time reads as 0.
TEST(CMSampleBufferWrapper, PresentationTimeInMilliseconds)
{
    struct Case
    {
        MediaTime time;
        std::int64_t milliseconds;
    };
    // At 90000 ticks per second a millisecond is 90 ticks, so the case below must return this
    // number exactly. Arithmetic cut to 32 bits would leave only 1234.
    std::int64_t const beyond32Bits = (std::int64_t(1) << 32) + 1234; // about 49.7 days in
    Case const cases[] = {
        {MediaTime::make(1, 30), 33},
        {MediaTime::make(1, 60), 17},
        {MediaTime::make(-1, 60), -17},
        {MediaTime::make(1, 2000), 1},
        {MediaTime::make(beyond32Bits * 90, 90000), beyond32Bits},
        {MediaTime::invalid(), 0},
    };
    auto pixels = Ref<CapturePixelBuffer>::adopt(CapturePixelBuffer::create(pixel_format::BGRA, 2, 2));
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.time.value) + "/" + std::to_string(c.time.timescale));
        CMSampleBufferWrapper wrapper(pixelSample(pixels.get(), c.time).get());
        EXPECT_EQ(wrapper.startTimestamp().count(), c.milliseconds);
        // The end time is not derived from the sample; it stays 0 until someone sets it.
        EXPECT_EQ(wrapper.endTimestamp().count(), 0);
    }
}

TEST(CMSampleBufferWrapper, UnreachableDataDescribesNothing)
{
    std::vector<std::uint8_t> memory(64);
    bool reachable = false;
    CapturePixelBuffer::Memory lent;
    lent.data = memory.data();
    lent.byteCount = memory.size();
    // The callback reads the flag by reference, so the test can make the same memory lockable
    // later without rebuilding anything. Flag and memory are declared before the buffer and the
    // wrapper, and so outlive both.
    lent.lock = [&reachable] { return reachable; };
    auto pixels = Ref<CapturePixelBuffer>::adopt(
        CapturePixelBuffer::createWithMemory(pixel_format::BGRA, 4, 4, {{0, 16}}, std::move(lent)));
    CMSampleBufferWrapper locked(pixelSample(pixels.get()).get());
    expectDescribesNothing(locked);
    // A refused lock is reported as a failure here, unlike the cases where there is nothing to
    // lock, which report success.
    EXPECT_FALSE(locked.lockData());
    EXPECT_TRUE(locked.unlockData()) << "nothing was locked, nothing to do";
    reachable = true;
    EXPECT_TRUE(locked.constDataDesc().data != nullptr) << "a fresh description locks again";
    EXPECT_TRUE(pixels->isLocked());
    // One unlock undoes the lock the description took. The second one below finds nothing held and
    // still succeeds, so callers may unlock without tracking the state.
    EXPECT_TRUE(locked.unlockData());
    EXPECT_FALSE(pixels->isLocked());
    EXPECT_TRUE(locked.unlockData());
    EXPECT_TRUE(locked.lockData());
    EXPECT_TRUE(pixels->isLocked());

    std::vector<std::uint8_t> first(40);
    std::vector<std::uint8_t> second(40);
    // The data is split over two separate 40-byte pieces, so no single address covers all of it
    // and the wrapper has none to offer.
    auto scattered = Ref<BlockBuffer>::adopt(
        BlockBuffer::createWithSegments({{first.data(), first.size(), {}}, {second.data(), second.size(), {}}}));
    CMSampleBufferWrapper notContiguous(blockSample(scattered.get(), {codec_format::JPEG, 4, 4}).get());
    expectDescribesNothing(notContiguous);

    auto empty =
        Ref<SampleBuffer>::adopt(SampleBuffer::createWithoutData({pixel_format::BGRA, 4, 4}, MediaTime::make(1, 1000)));
    CMSampleBufferWrapper noData(empty.get());
    expectDescribesNothing(noData);
    // Size and time come from the sample's description, so they stay available even when there is
    // no data at all.
    EXPECT_EQ(noData.size(), QSize(4, 4));
    EXPECT_EQ(noData.startTimestamp().count(), 1);
    EXPECT_TRUE(noData.lockData());
}

TEST(CMSampleBufferWrapper, NullSampleBufferIsAFailedAllocation)
{
    // Construction throws instead of leaving a wrapper around nothing, so the other methods never
    // meet a null sample.
    EXPECT_THROW(CMSampleBufferWrapper(nullptr), std::bad_alloc);
}

} // namespace
