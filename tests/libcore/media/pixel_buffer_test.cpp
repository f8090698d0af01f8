// The engine's frames over the platform's pixel buffers: each engine format in its platform layout with the
// engine's strides, and the converters between them.

#include "libcore/media/pixel_buffer_factory.h"
#include "libcore/media/pixel_conversion.h"
#include "libcore/media/raw_frame_sample.h"
#include "tests/libcore/media/media_test_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using core::media::PixelBufferFactory;
using core::media::PixelFormat;
using core::media::RawFrameSample;
using media_test::BufferPtr;
namespace layouts = platform::media::pixel_format;

namespace {

// One expected row: stride0 is what the frame must answer for planes 0 and -1, stride1 for plane
// 1. The two differ only in the UYVA rows, where the second plane holds one byte per pixel.
struct Geometry
{
    PixelFormat format;
    int width;
    int height;
    platform::media::FourCC layout;
    int stride0;
    int stride1;
    std::size_t bufferSize;
};

// GoogleTest finds this overload when it prints a parameter, so a failing case reads as "UYVA at
// 4x2" and not as a dump of bytes.
std::ostream& operator<<(std::ostream& out, Geometry const& g)
{
    return out << core::media::formatToString(g.format).toStdString() << " at " << g.width << "x" << g.height;
}

class PixelBufferGeometry : public testing::TestWithParam<Geometry>
{
};

} // namespace

// What the render back-ends read of a raw frame from the factory.
TEST_P(PixelBufferGeometry, ARawFrameReportsTheStridesAndSizeOfItsFormat)
{
    Geometry const g = GetParam();
    // Declared before the frame, so the factory is destroyed after it.
    PixelBufferFactory factory;
    std::unique_ptr<RawFrameSample> const frame(
        core::media::createRawFrameSample(factory, QSize(g.width, g.height), g.format));
    // Has to be an ASSERT, because the lines below dereference the buffer.
    ASSERT_TRUE(frame->pixelBuffer());
    EXPECT_EQ(frame->pixelBuffer()->pixelFormat(), g.layout);
    EXPECT_EQ(frame->format(), g.format);
    EXPECT_EQ(frame->width(), g.width);
    EXPECT_EQ(frame->height(), g.height);
    EXPECT_EQ(frame->stride(0), g.stride0);
    EXPECT_EQ(frame->stride(1), g.stride1);
    EXPECT_EQ(frame->stride(-1), g.stride0);
    EXPECT_EQ(frame->bufferSize(), g.bufferSize);
    // The frame reports no separate planes even for planar formats; the strides above are how a
    // reader walks it.
    EXPECT_EQ(frame->planeCount(), 0);
    // A packed buffer's rows are the rows the frame reports.
    if (!core::media::isPlanar(g.format)) {
        EXPECT_EQ(frame->pixelBuffer()->bytesPerRow(), std::size_t(g.stride0));
    }
    ASSERT_NE(frame->pixels(), nullptr);
    EXPECT_EQ(frame->data(), frame->pixels());
    // Writing all of bufferSize and reading the last byte back through data() shows that the
    // reported size is really backed by memory and that both accessors see the same bytes.
    std::memset(frame->pixels(), 0xa5, g.bufferSize);
    EXPECT_EQ(frame->data()[g.bufferSize - 1], 0xa5);

    // Going back to its pool lets go of the buffer, and of its lock.
    frame->setNativeSample(nullptr);
    EXPECT_FALSE(frame->pixelBuffer());
    EXPECT_EQ(frame->data(), nullptr);
    EXPECT_EQ(frame->format(), PixelFormat::Unknown);
}

// Sizes can be checked by hand. UYVA at 6x3 is 12 * 3 bytes of 4:2:2 plus 6 * 3 of alpha, 54 in
// all. NV12 at 5x3 has a stride of 8 (60 bits rounded up to 64), which walks only 24 bytes, but
// its planes need 6 * 3 + 6 * 2 = 30, so the larger number is the size.
INSTANTIATE_TEST_SUITE_P(
    Formats, PixelBufferGeometry,
    testing::Values(Geometry{PixelFormat::ARGB32, 1920, 1080, layouts::BGRA, 7680, 7680, 7680u * 1080u},
                    Geometry{PixelFormat::RGB32, 3, 1, layouts::BGRA, 12, 12, 12},
                    Geometry{PixelFormat::ARGB, 3, 1, layouts::ARGB, 12, 12, 12},
                    // Alpha plane of one byte per pixel after the 4:2:2 plane.
                    Geometry{PixelFormat::UYVA, 4, 2, layouts::UYVA, 8, 4, 24},
                    Geometry{PixelFormat::UYVA, 6, 3, layouts::UYVA, 12, 6, 54},
                    Geometry{PixelFormat::VUY2, 640, 480, layouts::UYVY, 1280, 1280, 614400},
                    // Rows padded to whole 32-bit words.
                    Geometry{PixelFormat::UYVY, 641, 1, layouts::UYVY, 1284, 1284, 1284},
                    Geometry{PixelFormat::RGB24, 5, 3, layouts::BGR24, 16, 16, 48},
                    Geometry{PixelFormat::YUY2, 3, 2, layouts::YUYV, 8, 8, 16},
                    // Planar 12-bit: the stride is the average over all planes, and the memory holds a frame
                    // walked by it even where that runs past the planes (4 x 2: 12 bytes of planes, 16 walked).
                    Geometry{PixelFormat::I420, 640, 480, layouts::I420, 960, 960, 460800},
                    Geometry{PixelFormat::I420, 4, 2, layouts::I420, 8, 8, 16},
                    Geometry{PixelFormat::NV12, 5, 3, layouts::NV12, 8, 8, 30}),
    [](testing::TestParamInfo<Geometry> const& info) {
        // GoogleTest accepts only letters, digits and underscores here, and each name must be
        // unique. A row for a format whose name has a space, such as "ARGB32 Premultiplied", would
        // need that space replaced first.
        return core::media::formatToString(info.param.format).toStdString() + "_" + std::to_string(info.param.width) +
               "x" + std::to_string(info.param.height);
    });

TEST(PixelBufferFactoryRefuses, BadGeometryAndFormatsNoPlatformLayoutHolds)
{
    struct Case
    {
        PixelFormat format;
        int width;
        int height;
        char const* message;
    };
    // Each row has one expected message, so a row with two faults also fixes the order of the
    // checks. The 30000x20000 row needs 2,400,000,000 bytes: over the signed 32-bit maximum of
    // 2,147,483,647 yet under the unsigned one, so the limit has to lie below the full unsigned
    // range.
    Case const cases[] = {
        {PixelFormat::VUY2, 641, 480, "Invalid frame width."},
        {PixelFormat::ARGB32, 0, 10, "Invalid frame width."},
        {PixelFormat::ARGB32, -4, 10, "Invalid frame width."},
        {PixelFormat::ARGB32, 16, 0, "Frame height must be more then zero."},
        {PixelFormat::UYVY, 16, -3, "Frame height must be more then zero."},
        // The width is judged first.
        {PixelFormat::VUY2, 641, 0, "Invalid frame width."},
        // 2.4 GB does not fit the uploaders' 32-bit size.
        {PixelFormat::ARGB32, 30000, 20000, "Frame is too large."},
        {PixelFormat::RawData, 16, 16, "No pixel buffer holds frames in Raw data."},
        {PixelFormat::MJPG, 16, 16, "No pixel buffer holds frames in MJPG."},
        {PixelFormat::Unknown, 16, 16, "No pixel buffer holds frames in Unknown."},
    };
    // Captured by reference in the backend, so it is declared ahead of the factory and outlives
    // it.
    int allocations = 0;
    PixelBufferFactory::Backend backend;
    backend.allocateBlock = [&allocations](std::size_t byteCount) {
        ++allocations;
        // aligned_alloc wants a size that is a multiple of the alignment, so the count is rounded
        // up to the next 32: 33 becomes 64, and 64 stays 64.
        return std::aligned_alloc(32, (byteCount + 31) & ~std::size_t(31));
    };
    PixelBufferFactory factory(backend);
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.format)) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        try {
            factory.create(c.width, c.height, c.format);
            // Reached only when create returns normally; without it a format that is wrongly
            // accepted would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (std::invalid_argument const& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // A refusal must come before any memory is asked for, so the counter stays at zero over all
    // rows.
    EXPECT_EQ(allocations, 0);
}

// Every planar format a buffer holds, at odd and even sizes: each plane lies where planeLayout puts it, so readers
// that find the planes by the engine's layout find the buffer's.
TEST(PixelBufferFactoryLayout, PlanesLieWhereTheEngineLayoutPutsThem)
{
    struct Size
    {
        int width;
        int height;
    };
    Size const sizes[] = {{1280, 721}, {5, 1}, {8, 3}, {1, 1}, {3, 5}, {7, 4}, {1280, 720}, {6, 4}};
    PixelBufferFactory factory;
    for (PixelFormat format : {PixelFormat::I420, PixelFormat::IYUV, PixelFormat::YV12, PixelFormat::YV16,
                               PixelFormat::NV12, PixelFormat::UYVA}) {
        for (Size const size : sizes) {
            SCOPED_TRACE(core::media::formatToString(format).toStdString() + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            // create throws for a width the format does not allow, which would end the test early,
            // so such pairs are passed over.
            if (!core::media::isValidWidth(format, size.width)) {
                continue;
            }
            BufferPtr const buffer(factory.create(size.width, size.height, format));
            EXPECT_EQ(buffer->bufferSize(), core::media::calculateByteCount(size.width, size.height, format));
            std::vector<core::media::BufferPlane> const planes =
                core::media::planeLayout(format, size.width, size.height);
            // The loop below indexes both plane lists with one counter, so a mismatch has to stop
            // the test here.
            ASSERT_EQ(planes.size(), buffer.buffer().planeCount());
            for (std::size_t index = 0; index < planes.size(); ++index) {
                // Offsets count from the start of the buffer's data. I420 at 5x1 has planes of 5,
                // 3 and 3 bytes, so they start at 0, 5 and 8.
                EXPECT_EQ(buffer.buffer().baseAddressOfPlane(index), buffer->data() + planes[index].offset);
                EXPECT_EQ(buffer.buffer().bytesPerRowOfPlane(index), planes[index].stride);
                EXPECT_EQ(std::size_t(buffer.buffer().heightOfPlane(index)), planes[index].rows);
            }
        }
    }
}

TEST(PixelBufferConvert, ToItsOwnLayoutSharesTheBuffer)
{
    PixelBufferFactory factory;
    BufferPtr const buffer(factory.create(4, 4, PixelFormat::VUY2));
    // VUY2 and UYVY are different engine formats with one platform layout, so neither request
    // needs a copy.
    for (PixelFormat same : {PixelFormat::VUY2, PixelFormat::UYVY}) {
        core::media::PixelBufferRef converted = core::media::convert(factory, buffer.buffer(), same);
        EXPECT_EQ(converted.get(), &buffer.buffer());
        // One reference is the test's own and one belongs to the converted result. That result
        // dies at the end of each pass, so the count is 2 again on the second pass, not 3.
        EXPECT_EQ(buffer.ref()->retainCount(), 2u);
    }
    EXPECT_EQ(buffer.ref()->retainCount(), 1u);
}

TEST(PixelBufferConvert, RefusesPairsWithoutAConverterAndLeavesTheSourceAlone)
{
    struct Pair
    {
        PixelFormat from;
        PixelFormat to;
    };
    Pair const pairs[] = {
        {PixelFormat::ARGB32, PixelFormat::NV12}, {PixelFormat::ARGB, PixelFormat::VUY2},
        {PixelFormat::VUY2, PixelFormat::ARGB32}, {PixelFormat::ARGB32_Premultiplied, PixelFormat::ABGR32},
        {PixelFormat::ARGB32, PixelFormat::YV16},
    };
    PixelBufferFactory factory;
    for (Pair const& pair : pairs) {
        SCOPED_TRACE(std::to_string(int(pair.from)) + " to " + std::to_string(int(pair.to)));
        // Eight pixels is an even width, which the VUY2 source requires.
        BufferPtr const buffer(factory.create(8, 2, pair.from));
        std::memset(buffer->data(), 0x3c, buffer->bufferSize());
        try {
            core::media::convert(factory, buffer.buffer(), pair.to);
            ADD_FAILURE() << "no exception";
        } catch (std::invalid_argument const& error) {
            EXPECT_STREQ(error.what(), "Unsupported video format conversion.");
        }
        // The exception path must give back any reference it took, or the source would never be
        // freed.
        EXPECT_EQ(buffer.ref()->retainCount(), 1u);
        EXPECT_EQ(buffer->constData()[buffer->bufferSize() - 1], 0x3c);
    }
}
