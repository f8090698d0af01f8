/*
 * Checks a frame buffer's geometry, locking and ownership through its public calls, with memory
 * that the buffer allocates itself and with memory lent to it through callbacks. Parameterised
 * tables hold the expected layouts and the geometries to be refused, while single tests follow a
 * buffer from creation through locks to its last reference. Addresses are read between a lock and
 * its unlock, since the buffer answers null outside them. LentMemory stands in for a producer and
 * counts locks, unlocks and releases; it has to outlive the buffers made from it, because their
 * callbacks point back to it.
 */
#include "platform/media/pixel_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using platform::media::FourCC;
using platform::media::PixelBuffer;
using platform::media::Ref;
namespace pixel_format = platform::media::pixel_format;

namespace {

using LockMode = PixelBuffer::LockMode;

// Expected layout of one format at one size. Packed formats leave planeWidths and planeHeights
// empty, as the test reads these only for planar ones, but minRowBytes needs an entry in both
// cases because the test calls front() on it. A planar case needs planeCount entries in all three
// vectors, which are indexed without a bounds check.
struct LayoutCase
{
    char const* name;
    FourCC format;
    int width;
    int height;
    std::size_t planeCount; // 0 for packed
    // Per plane (one entry for packed): width in samples, rows, and the bytes a row takes at least.
    std::vector<int> planeWidths;
    std::vector<int> planeHeights;
    std::vector<std::size_t> minRowBytes;
};

// GoogleTest prints a parameter through this operator when a case fails; without it the struct
// would show up as raw bytes.
std::ostream& operator<<(std::ostream& out, LayoutCase const& c)
{
    return out << c.name;
}

class PixelBufferLayout : public testing::TestWithParam<LayoutCase>
{
};

// Every plane of an own buffer: geometry as the layout says, rows padded but never shorter than a row, planes
// back to back inside dataSize(), memory zeroed and reachable only while locked.
TEST_P(PixelBufferLayout, OwnMemoryFollowsTheLayout)
{
    LayoutCase const& c = GetParam();
    // create() hands back a raw pointer that already carries one reference. adopt() takes that
    // reference over, so the buffer goes when this Ref does.
    auto buffer = Ref<PixelBuffer>::adopt(PixelBuffer::create(c.format, c.width, c.height));
    EXPECT_EQ(buffer->pixelFormat(), c.format);
    EXPECT_EQ(buffer->width(), c.width);
    EXPECT_EQ(buffer->height(), c.height);
    EXPECT_EQ(buffer->planeCount(), c.planeCount);
    EXPECT_EQ(buffer->isPlanar(), c.planeCount != 0);
    EXPECT_EQ(buffer->baseAddress(), nullptr) << "reachable without a lock";

    // The asserts on the lock and on the base address end the test here on failure, since
    // everything below computes from base or reads through it.
    ASSERT_TRUE(buffer->lockBaseAddress(LockMode::ReadOnly));
    std::uint8_t const* base = buffer->baseAddress();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(base) % 16, 0u);
    EXPECT_GE(buffer->bytesPerRow(), c.minRowBytes.front());
    // A packed buffer has no planes to ask about: its rows are described by bytesPerRow() and
    // baseAddress() alone, and plane 0 answers null and 0 like any index out of range.
    if (c.planeCount == 0) {
        EXPECT_GE(buffer->dataSize(), buffer->bytesPerRow() * std::size_t(c.height));
        EXPECT_EQ(buffer->baseAddressOfPlane(0), nullptr);
        EXPECT_EQ(buffer->widthOfPlane(0), 0);
    } else {
        // Running sum of stride times rows, which is where the next plane has to begin. For NV12
        // at 5 x 3 with a luma stride of S, chroma starts at 3 * S and its 2 rows of stride T end
        // at 3 * S + 2 * T, which must be exactly dataSize().
        std::size_t expectedOffset = 0;
        for (std::size_t plane = 0; plane < c.planeCount; ++plane) {
            SCOPED_TRACE("plane " + std::to_string(plane));
            EXPECT_EQ(buffer->widthOfPlane(plane), c.planeWidths[plane]);
            EXPECT_EQ(buffer->heightOfPlane(plane), c.planeHeights[plane]);
            EXPECT_GE(buffer->bytesPerRowOfPlane(plane), c.minRowBytes[plane]);
            // With base on a 16-byte boundary and strides in multiples of 16, the later planes
            // start on such a boundary too.
            EXPECT_EQ(buffer->bytesPerRowOfPlane(plane) % 16, 0u);
            EXPECT_EQ(buffer->baseAddressOfPlane(plane), base + expectedOffset);
            expectedOffset += buffer->bytesPerRowOfPlane(plane) * std::size_t(c.planeHeights[plane]);
        }
        EXPECT_EQ(buffer->dataSize(), expectedOffset);
        // The index one past the last plane is answered with null and 0 rather than with an
        // exception.
        EXPECT_EQ(buffer->baseAddressOfPlane(c.planeCount), nullptr);
        EXPECT_EQ(buffer->heightOfPlane(c.planeCount), 0);
    }
    // Compares the whole of dataSize(), row padding included, and does so before the unlock
    // because base may be read only while the lock is held.
    std::vector<std::uint8_t> const zeros(buffer->dataSize(), 0);
    EXPECT_TRUE(std::equal(zeros.begin(), zeros.end(), base));
    EXPECT_TRUE(buffer->unlockBaseAddress(LockMode::ReadOnly));
    EXPECT_EQ(buffer->baseAddress(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PixelBufferLayout,
    testing::Values(LayoutCase{"BGRA", pixel_format::BGRA, 3, 2, 0, {}, {}, {12}},
                    LayoutCase{"ARGB", pixel_format::ARGB, 5, 1, 0, {}, {}, {20}},
                    LayoutCase{"BGR24", pixel_format::BGR24, 5, 3, 0, {}, {}, {15}},
                    LayoutCase{"RGB565", pixel_format::RGB565LE, 7, 2, 0, {}, {}, {14}},
                    // Packed 4:2:2 stores pixel pairs, so an odd width takes a whole pair for its last pixel.
                    LayoutCase{"YUYV odd width", pixel_format::YUYV, 3, 2, 0, {}, {}, {8}},
                    LayoutCase{"NV12 720p", pixel_format::NV12, 1280, 720, 2, {1280, 640}, {720, 360}, {1280, 1280}},
                    LayoutCase{"NV12 odd size", pixel_format::NV12, 5, 3, 2, {5, 3}, {3, 2}, {5, 6}},
                    LayoutCase{"I420", pixel_format::I420, 6, 4, 3, {6, 3, 3}, {4, 2, 2}, {6, 3, 3}},
                    LayoutCase{"UYVA", pixel_format::UYVA, 4, 2, 2, {4, 4}, {2, 2}, {8, 4}}),
    [](testing::TestParamInfo<LayoutCase> const& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so "NV12
        // 720p" becomes NV12_720p. Names must still differ after this replacement, or the suite
        // fails to register.
        std::string name = info.param.name;
        for (char& c : name) {
            // isalnum() is undefined for negative values, which a plain char may hold, hence the
            // cast to unsigned char.
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

// Memory lent by a producer, with counters for what the buffer does with it.
struct LentMemory
{
    std::vector<std::uint8_t> bytes;
    int releases = 0;
    int locks = 0;
    int unlocks = 0;
    // What the lock callback answers; a test sets it to false to play a producer whose memory
    // can't be reached just now.
    bool reachable = true;

    // Byte i holds i modulo 256, so a value read through the buffer tells the offset it came from.
    explicit LentMemory(std::size_t size) : bytes(size) { std::iota(bytes.begin(), bytes.end(), std::uint8_t(0)); }

    // The callbacks capture this, so the object may be neither moved nor destroyed while a buffer
    // holds them. The tests declare it before the buffer, which makes the buffer go first at the
    // end of the scope.
    PixelBuffer::Memory memory()
    {
        PixelBuffer::Memory memory;
        memory.data = bytes.data();
        memory.byteCount = bytes.size();
        memory.release = [this] { ++releases; };
        memory.lock = [this] {
            ++locks;
            return reachable;
        };
        memory.unlock = [this] { ++unlocks; };
        return memory;
    }
};

TEST(PixelBufferLentMemory, PlanesPointIntoTheMemoryAndItGoesBackOnce)
{
    // NV12 4 x 2 with padded rows and a gap between the planes, as a capture driver may lay it out.
    LentMemory lent(64);
    // Luma takes 2 rows of 8 bytes at offsets 8 to 23, bytes 24 to 31 are the gap, and the single
    // chroma row of 16 bytes starts at 32.
    auto buffer = Ref<PixelBuffer>::adopt(
        PixelBuffer::createWithMemory(pixel_format::NV12, 4, 2, {{8, 8}, {32, 16}}, lent.memory()));
    EXPECT_EQ(buffer->planeCount(), 2u);
    // The stride of the whole buffer is that of plane 0, not the 16 of the chroma plane.
    EXPECT_EQ(buffer->bytesPerRow(), 8u);
    // Counted from the first plane to the end of the lent memory, 64 - 8 = 56, and not to the end
    // of the last plane, which would give 40.
    EXPECT_EQ(buffer->dataSize(), 56u);

    // Two locks of different modes are held together, so that the unlocks below show that the
    // modes are counted apart.
    ASSERT_TRUE(buffer->lockBaseAddress(LockMode::ReadOnly));
    ASSERT_TRUE(buffer->lockBaseAddress(LockMode::ReadWrite));
    EXPECT_EQ(lent.locks, 1) << "only the first lock reaches the memory";
    EXPECT_EQ(buffer->baseAddress(), lent.bytes.data() + 8);
    EXPECT_EQ(buffer->baseAddressOfPlane(1), lent.bytes.data() + 32);
    EXPECT_EQ(buffer->bytesPerRowOfPlane(1), 16u);
    EXPECT_EQ(buffer->heightOfPlane(1), 1);
    EXPECT_EQ(*buffer->baseAddressOfPlane(1), 32) << "the bytes are the producer's, not a copy";

    EXPECT_TRUE(buffer->unlockBaseAddress(LockMode::ReadOnly));
    // The refused unlock must not use up the ReadWrite lock that is still held, which is why the
    // producer has seen no unlock by the next line.
    EXPECT_FALSE(buffer->unlockBaseAddress(LockMode::ReadOnly)) << "no read-only lock is left to give back";
    EXPECT_EQ(lent.unlocks, 0);
    EXPECT_TRUE(buffer->unlockBaseAddress(LockMode::ReadWrite));
    EXPECT_EQ(lent.unlocks, 1);
    EXPECT_FALSE(buffer->isLocked());

    // Copying a Ref adds a reference. A count of exactly 2 also shows that adopt() added none of
    // its own.
    Ref<PixelBuffer> second = buffer;
    EXPECT_EQ(buffer->retainCount(), 2u);
    buffer = Ref<PixelBuffer>();
    // The memory stays with the buffer while one reference is left; only dropping the second one
    // gives it back.
    EXPECT_EQ(lent.releases, 0);
    second = Ref<PixelBuffer>();
    EXPECT_EQ(lent.releases, 1);
}

TEST(PixelBufferLentMemory, UnreachableMemoryFailsTheLock)
{
    LentMemory lent(16);
    lent.reachable = false;
    auto buffer =
        Ref<PixelBuffer>::adopt(PixelBuffer::createWithMemory(pixel_format::BGRA, 2, 2, {{0, 8}}, lent.memory()));
    // A failed lock leaves the buffer as it was: not locked, no address, and free to be locked
    // once the producer's memory can be reached.
    EXPECT_FALSE(buffer->lockBaseAddress(LockMode::ReadOnly));
    EXPECT_FALSE(buffer->isLocked());
    EXPECT_EQ(buffer->baseAddress(), nullptr);
    lent.reachable = true;
    EXPECT_TRUE(buffer->lockBaseAddress(LockMode::ReadOnly));
    EXPECT_EQ(buffer->baseAddress(), lent.bytes.data());
    // Still locked when the last reference goes: the memory is unlocked before it is given back.
    buffer = Ref<PixelBuffer>();
    // One unlock for the one lock that succeeded; the failed attempt must not be paired with an
    // unlock.
    EXPECT_EQ(lent.unlocks, 1);
    EXPECT_EQ(lent.releases, 1);
}

// One geometry that must be refused. messagePart is searched for inside the error text, so a case
// passes only when it is refused for the expected reason and not for some other one.
struct BadBufferCase
{
    char const* name;
    FourCC format;
    int width;
    int height;
    std::vector<PixelBuffer::PlaneLayout> planes;
    std::size_t memoryBytes; // 0: null memory
    char const* messagePart;
};

std::ostream& operator<<(std::ostream& out, BadBufferCase const& c)
{
    return out << c.name;
}

class PixelBufferRejects : public testing::TestWithParam<BadBufferCase>
{
};

// Bad geometry is refused when the buffer is made, with a message that names the fault, and the lent memory
// stays the caller's: a reader can never be handed rows that run past the memory.
TEST_P(PixelBufferRejects, BadGeometryWhenMade)
{
    BadBufferCase const& c = GetParam();
    // With memoryBytes 0 the vector is empty, and what data() gives for an empty vector is up to
    // the library, so the pointer is set to null explicitly below.
    LentMemory lent(c.memoryBytes);
    PixelBuffer::Memory memory = lent.memory();
    if (c.memoryBytes == 0) {
        memory.data = nullptr;
    }
    try {
        PixelBuffer* buffer = PixelBuffer::createWithMemory(c.format, c.width, c.height, c.planes, memory);
        // Reached only if the bad geometry was accepted; the reference is dropped first because
        // FAIL() returns from the test at once. An exception of another type isn't caught here,
        // and GoogleTest reports it as a failure.
        buffer->release();
        FAIL() << "accepted";
    } catch (std::invalid_argument const& error) {
        EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
    }
    // A refused call has not taken the memory over, so calling its release would give it back
    // behind the caller's back.
    EXPECT_EQ(lent.releases, 0);
}

// Limits are probed from just beyond them. A row of 4 BGRA pixels needs 16 bytes, so a stride of
// 15 is refused; 4 such rows need 64 bytes, so 63 are too few. UYVY at width 3 needs two pairs, 8
// bytes, and not 3 * 2 = 6. In the overlap case luma fills bytes 0 to 7 while chroma starts at 4.
// The huge stride is half the range of size_t, so that two rows span nearly all of it and the end
// check has to cope with such sums.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelBufferRejects,
    testing::Values(
        BadBufferCase{"zero width", pixel_format::BGRA, 0, 2, {{0, 8}}, 64, "at least 1 x 1"},
        BadBufferCase{"negative height", pixel_format::BGRA, 2, -1, {{0, 8}}, 64, "at least 1 x 1"},
        BadBufferCase{"unknown format",
                      platform::media::makeFourCC('x', 'x', 'x', 'x'),
                      2,
                      2,
                      {{0, 8}},
                      64,
                      "Unknown pixel format 'xxxx'"},
        BadBufferCase{"compressed format",
                      platform::media::codec_format::JPEG,
                      2,
                      2,
                      {{0, 8}},
                      64,
                      "Unknown pixel format 'jpeg'"},
        BadBufferCase{"null memory", pixel_format::BGRA, 2, 2, {{0, 8}}, 0, "needs memory"},
        BadBufferCase{"missing chroma plane", pixel_format::NV12, 4, 2, {{0, 4}}, 64, "has 2 plane(s), but 1"},
        BadBufferCase{"no plane at all", pixel_format::BGRA, 2, 2, {}, 64, "has 1 plane(s), but 0"},
        BadBufferCase{"stride below the row", pixel_format::BGRA, 4, 2, {{0, 15}}, 64, "below the 16 bytes"},
        BadBufferCase{"odd-width 4:2:2 stride", pixel_format::UYVY, 3, 1, {{0, 6}}, 64, "below the 8 bytes"},
        BadBufferCase{"chroma stride below the row",
                      pixel_format::NV12,
                      4,
                      2,
                      {{0, 4}, {8, 2}},
                      64,
                      "Plane 1 of a pixel buffer has a row stride of 2"},
        BadBufferCase{"rows past the end", pixel_format::BGRA, 4, 4, {{0, 16}}, 63, "runs past the end"},
        BadBufferCase{"offset past the end", pixel_format::BGRA, 1, 1, {{64, 4}}, 64, "runs past the end"},
        BadBufferCase{"overlapping planes", pixel_format::NV12, 4, 2, {{0, 4}, {4, 4}}, 64, "overlaps"},
        BadBufferCase{"huge rows", pixel_format::BGRA, 2, 2, {{0, std::size_t(-1) / 2}}, 64, "runs past the end"}),
    [](testing::TestParamInfo<BadBufferCase> const& info) {
        // Same renaming as for the layouts: "odd-width 4:2:2 stride" becomes
        // odd_width_4_2_2_stride.
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

// Bad arguments and lack of memory are told apart by type, as std::invalid_argument does not
// derive from std::runtime_error. The large size is valid in itself: 2^30 x 2^30 pixels of 4 bytes
// make 2^62 bytes, which a 64-bit size_t still holds.
TEST(PixelBufferOwnMemory, RefusesBadSizesAndFormats)
{
    EXPECT_THROW(PixelBuffer::create(pixel_format::BGRA, 0, 1), std::invalid_argument);
    EXPECT_THROW(PixelBuffer::create(pixel_format::BGRA, 1, -5), std::invalid_argument);
    EXPECT_THROW(PixelBuffer::create(0, 16, 16), std::invalid_argument);
    // More than the machine's memory: the allocation fails with an error, not a null buffer.
    EXPECT_THROW(PixelBuffer::create(pixel_format::BGRA, 1 << 30, 1 << 30), std::runtime_error);
}

// Every planar layout at odd and even sizes: the chroma of 4:2:0 keeps every started pair of columns and rows, an
// own buffer holds each plane inside dataSize(), and lent memory of minFrameByteCount bytes with tight rows is
// exactly enough.
TEST(PixelBufferPlanarSizes, EveryPlaneFitsAtOddSizes)
{
    using platform::media::fourCCToString;
    using platform::media::isPlanarPixelFormat;
    using platform::media::minFrameByteCount;
    using platform::media::planeCountOf;
    using platform::media::PlaneGeometry;
    using platform::media::planeGeometry;
    // Packed formats are listed too, and the loop passes over those that isPlanarPixelFormat()
    // turns down.
    FourCC const formats[] = {pixel_format::BGRA,     pixel_format::ARGB,     pixel_format::ABGR, pixel_format::BGR24,
                              pixel_format::RGB555LE, pixel_format::RGB565LE, pixel_format::YUYV, pixel_format::UYVY,
                              pixel_format::I420,     pixel_format::NV12,     pixel_format::UYVA};
    struct Size
    {
        int width;
        int height;
    };
    Size const sizes[] = {{1280, 721}, {5, 1}, {8, 3}, {1, 1}, {3, 5}, {7, 4}, {1280, 720}};
    for (FourCC format : formats) {
        if (!isPlanarPixelFormat(format)) {
            continue;
        }
        // UYVA is planar as well, but its second plane has the full width and height, so the
        // halving check must leave it out.
        bool const chroma420 = format == pixel_format::I420 || format == pixel_format::NV12;
        for (Size const size : sizes) {
            SCOPED_TRACE(fourCCToString(format) + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
            auto buffer = Ref<PixelBuffer>::adopt(PixelBuffer::create(format, size.width, size.height));
            ASSERT_EQ(buffer->planeCount(), planeCountOf(format));
            ASSERT_TRUE(buffer->lockBaseAddress(LockMode::ReadWrite));
            std::uint8_t* const base = buffer->baseAddress();
            std::uint8_t const* const end = base + buffer->dataSize();
            std::vector<PixelBuffer::PlaneLayout> tight;
            // End of the planes laid without padding, and so the offset of the next one. NV12 at 5
            // x 1 gives {0, 5} for luma and {5, 6} for the 3 chroma pairs, 11 bytes in all.
            std::size_t tightEnd = 0;
            std::size_t planeBytes = 0;
            for (std::size_t plane = 0; plane < buffer->planeCount(); ++plane) {
                PlaneGeometry geometry;
                ASSERT_TRUE(planeGeometry(format, size.width, size.height, plane, &geometry));
                EXPECT_EQ(buffer->widthOfPlane(plane), geometry.width);
                EXPECT_EQ(buffer->heightOfPlane(plane), geometry.height);
                if (chroma420 && plane > 0) {
                    // Rounds up, so that an odd last column or row still has its chroma: 5 gives
                    // 3, and 1 gives 1 rather than 0.
                    EXPECT_EQ(geometry.width, (size.width + 1) / 2);
                    EXPECT_EQ(geometry.height, (size.height + 1) / 2);
                }
                std::size_t const rowBytes = buffer->bytesPerRowOfPlane(plane);
                EXPECT_GE(rowBytes, geometry.minBytesPerRow);
                std::uint8_t* const start = buffer->baseAddressOfPlane(plane);
                EXPECT_LE(start + rowBytes * std::size_t(geometry.height), end);
                planeBytes += rowBytes * std::size_t(geometry.height);
                // Writing every row of the plane stays in the buffer's own memory.
                for (int row = 0; row < geometry.height; ++row) {
                    // Only the bytes of the samples are written, while the step from row to row is
                    // the padded stride.
                    std::fill_n(start + std::size_t(row) * rowBytes, geometry.minBytesPerRow, std::uint8_t(0x5a));
                }
                tight.push_back({tightEnd, geometry.minBytesPerRow});
                tightEnd += geometry.minBytesPerRow * std::size_t(geometry.height);
            }
            EXPECT_LE(planeBytes, buffer->dataSize());
            EXPECT_EQ(tightEnd, minFrameByteCount(format, size.width, size.height));
            EXPECT_LE(tightEnd, buffer->dataSize());
            EXPECT_TRUE(buffer->unlockBaseAddress(LockMode::ReadWrite));

            LentMemory exact(tightEnd);
            auto lent = Ref<PixelBuffer>::adopt(
                PixelBuffer::createWithMemory(format, size.width, size.height, tight, exact.memory()));
            // The first tight plane starts at offset 0, so dataSize() is the whole of the lent
            // memory.
            EXPECT_EQ(lent->dataSize(), tightEnd);
            // One byte less and the last row of the last plane no longer fits. The smallest frame
            // here takes 3 bytes, so the shortened memory is never empty and the refusal comes
            // from its size.
            LentMemory short_(tightEnd - 1);
            EXPECT_THROW(PixelBuffer::createWithMemory(format, size.width, size.height, tight, short_.memory()),
                         std::invalid_argument);
        }
    }
}

} // namespace
