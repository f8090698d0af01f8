#include "libcore/media/pixel_buffer.h"
#include "tests/libcore/media/media_test_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using core::media::PixelBuffer;
using core::media::PixelFormat;
using media_test::BufferPtr;
using namespace std::chrono_literals;

namespace {

// Memory functions that keep a record of every call, so a test sees what a buffer takes and gives back.
struct RecordingMemory
{
    std::vector<std::uint64_t> requests;
    std::vector<void*> givenBack;
    bool failing = false;

    PixelBuffer::Allocator allocator()
    {
        return [this](std::uint64_t byteCount) -> void* {
            requests.push_back(byteCount);
            return failing ? nullptr : std::malloc(std::size_t(byteCount) + 1);
        };
    }
    PixelBuffer::Deallocator deallocator()
    {
        return [this](void* memory) {
            givenBack.push_back(memory);
            std::free(memory);
        };
    }
};

struct Geometry
{
    PixelFormat format;
    int width;
    int height;
    int stride0;
    int stride1;
    std::size_t bufferSize;
};

std::ostream& operator<<(std::ostream& out, Geometry const& g)
{
    return out << "format " << int(g.format) << " at " << g.width << "x" << g.height;
}

class PixelBufferGeometry : public testing::TestWithParam<Geometry>
{
};

} // namespace

TEST_P(PixelBufferGeometry, ReportsTheStridesAndSizeOfItsFormat)
{
    Geometry const g = GetParam();
    BufferPtr buffer(new PixelBuffer(g.width, g.height, g.format, {}, {}));

    EXPECT_EQ(buffer->width(), g.width);
    EXPECT_EQ(buffer->height(), g.height);
    EXPECT_EQ(buffer->format(), g.format);
    EXPECT_EQ(buffer->stride(0), g.stride0);
    EXPECT_EQ(buffer->stride(1), g.stride1);
    // The whole-buffer stride and any other plane follow plane 0.
    EXPECT_EQ(buffer->stride(-1), g.stride0);
    EXPECT_EQ(buffer->stride(2), g.stride0);
    EXPECT_EQ(buffer->bufferSize(), g.bufferSize);
    EXPECT_EQ(buffer->data(), buffer->constData());
    if (g.bufferSize > 0) {
        ASSERT_NE(buffer->data(), nullptr);
        std::memset(buffer->data(), 0xa5, g.bufferSize);
        EXPECT_EQ(buffer->constData()[g.bufferSize - 1], 0xa5);
    }

    // What the render back-ends ask of every upload frame.
    core::video::render::IUploadFrame const& frame = *buffer;
    EXPECT_EQ(frame.data(), buffer->constData());
    EXPECT_FALSE(frame.flipVertical());
    EXPECT_EQ(frame.planeCount(), 0);
    EXPECT_EQ(frame.plane(0).data, nullptr);
    EXPECT_EQ(frame.yuvColorSpace(), core::media::YUVColorSpace::Default);
    EXPECT_EQ(frame.startTime(), 0ms);
    EXPECT_EQ(frame.endTime(), 0ms);
}

INSTANTIATE_TEST_SUITE_P(Formats, PixelBufferGeometry,
                         testing::Values(Geometry{PixelFormat::ARGB32, 1920, 1080, 7680, 7680, 7680u * 1080u},
                                         Geometry{PixelFormat::ARGB, 3, 1, 12, 12, 12},
                                         // Alpha plane of one byte per pixel after the 4:2:2 plane.
                                         Geometry{PixelFormat::UYVA, 4, 2, 8, 4, 24},
                                         Geometry{PixelFormat::UYVA, 6, 3, 12, 6, 54},
                                         Geometry{PixelFormat::VUY2, 640, 480, 1280, 1280, 614400},
                                         // Rows padded to whole 32-bit words.
                                         Geometry{PixelFormat::UYVY, 641, 1, 1284, 1284, 1284},
                                         Geometry{PixelFormat::RGB24, 5, 3, 16, 16, 48},
                                         // Planar 12-bit: the stride is the average over all planes.
                                         Geometry{PixelFormat::I420, 640, 480, 960, 960, 460800},
                                         // No bits per pixel, so no memory.
                                         Geometry{PixelFormat::YVU9, 64, 64, 0, 0, 0},
                                         Geometry{PixelFormat::MJPG, 320, 240, 0, 0, 0},
                                         Geometry{PixelFormat::Unknown, 16, 16, 0, 0, 0}));

TEST(PixelBuffer, RejectsBadGeometryBeforeTakingMemory)
{
    struct Case
    {
        PixelFormat format;
        int width;
        int height;
        char const* message;
    };
    Case const cases[] = {
        {PixelFormat::VUY2, 641, 480, "Invalid frame width."},
        {PixelFormat::ARGB32, 0, 10, "Invalid frame width."},
        {PixelFormat::ARGB32, -4, 10, "Invalid frame width."},
        {PixelFormat::YVU9, 0, 10, "Invalid frame width."},
        {PixelFormat::ARGB32, 16, 0, "Frame height must be more then zero."},
        {PixelFormat::UYVY, 16, -3, "Frame height must be more then zero."},
        // The width is judged first.
        {PixelFormat::VUY2, 641, 0, "Invalid frame width."},
        // 2.4 GB does not fit the buffer's 32-bit size.
        {PixelFormat::ARGB32, 30000, 20000, "Frame is too large."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.format)) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        RecordingMemory memory;
        try {
            PixelBuffer buffer(c.width, c.height, c.format, memory.allocator(), memory.deallocator());
            ADD_FAILURE() << "no exception";
        } catch (std::invalid_argument const& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_TRUE(memory.requests.empty());
        EXPECT_TRUE(memory.givenBack.empty());
    }
}

TEST(PixelBuffer, NeedsBothMemoryFunctionsOrNeither)
{
    RecordingMemory memory;
    for (int onlyAllocator = 0; onlyAllocator < 2; ++onlyAllocator) {
        PixelBuffer::Allocator allocator = onlyAllocator ? memory.allocator() : PixelBuffer::Allocator{};
        PixelBuffer::Deallocator deallocator = onlyAllocator ? PixelBuffer::Deallocator{} : memory.deallocator();
        try {
            PixelBuffer buffer(16, 16, PixelFormat::ARGB32, allocator, deallocator);
            ADD_FAILURE() << "no exception";
        } catch (std::invalid_argument const& error) {
            EXPECT_STREQ(error.what(), "Invalid deallocator or allocator pointer.");
        }
    }
    EXPECT_TRUE(memory.requests.empty());
    EXPECT_TRUE(memory.givenBack.empty());
}

TEST(PixelBuffer, TakesItsMemoryFromTheAllocatorAndGivesItBackOnTheLastRelease)
{
    RecordingMemory memory;
    auto* const buffer = new PixelBuffer(7, 3, PixelFormat::RGB24, memory.allocator(), memory.deallocator());
    ASSERT_EQ(memory.requests, std::vector<std::uint64_t>{72}); // 7 x 3 bytes padded to 24, 3 rows
    EXPECT_EQ(buffer->refCount(), 1u);

    buffer->aquire();
    buffer->release();
    EXPECT_TRUE(memory.givenBack.empty());

    std::uint8_t* const data = buffer->data();
    buffer->release();
    EXPECT_EQ(memory.givenBack, std::vector<void*>{data});
}

TEST(PixelBuffer, ReportsAnAllocationThatFailsInsteadOfKeepingANullPointer)
{
    RecordingMemory memory;
    memory.failing = true;
    try {
        PixelBuffer buffer(1920, 1080, PixelFormat::ARGB32, memory.allocator(), memory.deallocator());
        ADD_FAILURE() << "no exception";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Failed to allocate 8294400 bytes of pixel memory.");
    }
    // Nothing was taken, so nothing is given back.
    EXPECT_TRUE(memory.givenBack.empty());

    // A format without bits per pixel needs no memory, so a null answer is no failure.
    BufferPtr empty(new PixelBuffer(64, 64, PixelFormat::YVU9, memory.allocator(), memory.deallocator()));
    EXPECT_EQ(empty->bufferSize(), 0u);
    EXPECT_EQ(empty->data(), nullptr);
}

// Every planar format at odd and even sizes: the buffer takes what the byte count says, and that holds every plane
// where planeLayout puts it.
TEST(PixelBuffer, PlanarBuffersHoldEveryPlaneAtOddSizes)
{
    struct Size
    {
        int width;
        int height;
    };
    Size const sizes[] = {{1280, 721}, {5, 1}, {8, 3}, {1, 1}, {3, 5}, {7, 4}, {1280, 720}, {6, 4}};
    for (PixelFormat format : core::media::allFormats()) {
        if (!core::media::isPlanar(format)) {
            continue;
        }
        for (Size const size : sizes) {
            SCOPED_TRACE(core::media::formatToString(format).toStdString() + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            RecordingMemory memory;
            BufferPtr buffer(
                new PixelBuffer(size.width, size.height, format, memory.allocator(), memory.deallocator()));
            std::size_t const byteCount = core::media::calculateByteCount(size.width, size.height, format);
            EXPECT_EQ(buffer->bufferSize(), byteCount);
            EXPECT_EQ(memory.requests, std::vector<std::uint64_t>{byteCount});
            std::vector<core::media::BufferPlane> const planes =
                core::media::planeLayout(format, size.width, size.height);
            ASSERT_FALSE(planes.empty());
            std::size_t planeBytes = 0;
            for (core::media::BufferPlane const& plane : planes) {
                planeBytes += std::size_t(plane.stride) * plane.rows;
            }
            EXPECT_LE(planeBytes, buffer->bufferSize());
            // The stride the buffer reports covers a row of its first plane.
            EXPECT_GE(std::size_t(buffer->stride(0)), std::size_t(planes.front().rowBytes));
        }
    }
}

TEST(PixelBuffer, KeepsTheTimesItIsGiven)
{
    BufferPtr buffer(new PixelBuffer(2, 2, PixelFormat::ARGB32, {}, {}));
    buffer->setTimes(1500ms, 1533ms);
    EXPECT_EQ(buffer->startTime(), 1500ms);
    EXPECT_EQ(buffer->endTime(), 1533ms);
}

TEST(PixelBuffer, ConvertingToItsOwnFormatSharesTheBuffer)
{
    BufferPtr buffer(new PixelBuffer(4, 4, PixelFormat::VUY2, {}, {}));
    PixelBuffer* const same = buffer->convert(PixelFormat::VUY2);
    EXPECT_EQ(same, buffer.get());
    EXPECT_EQ(buffer->refCount(), 2u);
    same->release();
    EXPECT_EQ(buffer->refCount(), 1u);
}

TEST(PixelBuffer, RefusesPairsWithoutAConverterAndLeavesTheSourceAlone)
{
    struct Pair
    {
        PixelFormat from;
        PixelFormat to;
    };
    Pair const pairs[] = {
        {PixelFormat::ARGB32, PixelFormat::NV12},
        {PixelFormat::ARGB, PixelFormat::VUY2},
        {PixelFormat::VUY2, PixelFormat::ARGB32},
        // Equal formats elsewhere in the engine, but not one this buffer converts between.
        {PixelFormat::ARGB32_Premultiplied, PixelFormat::ARGB},
        {PixelFormat::RGB32, PixelFormat::ARGB32},
        {PixelFormat::ARGB32, PixelFormat::UYVY},
    };
    for (Pair const& pair : pairs) {
        SCOPED_TRACE(std::to_string(int(pair.from)) + " to " + std::to_string(int(pair.to)));
        RecordingMemory memory;
        BufferPtr buffer(new PixelBuffer(8, 2, pair.from, memory.allocator(), memory.deallocator()));
        std::memset(buffer->data(), 0x3c, buffer->bufferSize());
        try {
            buffer->convert(pair.to);
            ADD_FAILURE() << "no exception";
        } catch (std::invalid_argument const& error) {
            EXPECT_STREQ(error.what(), "Unsupported video format conversion.");
        }
        EXPECT_EQ(buffer->refCount(), 1u);
        EXPECT_EQ(memory.requests.size(), 1u);
        EXPECT_EQ(buffer->constData()[buffer->bufferSize() - 1], 0x3c);
    }
}

TEST(PixelBuffer, ConvertsIntoMemoryFromTheSameAllocatorWithoutItsTimes)
{
    RecordingMemory memory;
    BufferPtr source(new PixelBuffer(6, 2, PixelFormat::ARGB32, memory.allocator(), memory.deallocator()));
    source->setTimes(40ms, 73ms);
    for (std::size_t i = 0; i < source->bufferSize(); ++i) {
        source->data()[i] = std::uint8_t(i);
    }

    BufferPtr converted(source->convert(PixelFormat::VUY2));
    ASSERT_NE(converted.get(), source.get());
    EXPECT_EQ(converted->refCount(), 1u);
    EXPECT_EQ(converted->format(), PixelFormat::VUY2);
    EXPECT_EQ(converted->width(), 6);
    EXPECT_EQ(converted->height(), 2);
    EXPECT_EQ(converted->stride(0), 12);
    EXPECT_EQ(converted->bufferSize(), 24u);
    EXPECT_EQ(converted->startTime(), 0ms);
    EXPECT_EQ(converted->endTime(), 0ms);
    EXPECT_EQ(memory.requests, (std::vector<std::uint64_t>{48, 24}));

    std::uint8_t* const convertedData = converted->data();
    converted.reset();
    EXPECT_EQ(memory.givenBack, std::vector<void*>{convertedData});
    EXPECT_EQ(source->refCount(), 1u);
}

TEST(PixelBuffer, ConvertsAPlainBufferIntoAPlainBuffer)
{
    BufferPtr source(new PixelBuffer(3, 1, PixelFormat::ARGB, {}, {}));
    std::uint8_t const argb[] = {0xff, 0x10, 0x20, 0x30, 0x80, 0x11, 0x21, 0x31, 0x00, 0x12, 0x22, 0x32};
    std::memcpy(source->data(), argb, sizeof argb);

    BufferPtr converted(source->convert(PixelFormat::ARGB32));
    // "ARGB32" keeps blue, green, red, alpha in memory.
    std::uint8_t const bgra[] = {0x30, 0x20, 0x10, 0xff, 0x31, 0x21, 0x11, 0x80, 0x32, 0x22, 0x12, 0x00};
    ASSERT_EQ(converted->bufferSize(), sizeof bgra);
    EXPECT_EQ(std::memcmp(converted->constData(), bgra, sizeof bgra), 0);
}
