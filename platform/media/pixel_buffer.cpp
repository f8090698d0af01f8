/*
 * Builds pixel buffers over memory of their own or lent memory, and guards access to that memory
 * with counted locks. Both factories check size and format, take each plane's geometry from
 * geometryOf and fill an Impl, which the accessors then read without a mutex because its layout
 * stays fixed. Locking is the part that changes: two counts under lockMutex decide when the
 * lender's lock and unlock callbacks run, and an atomic copy of their sum lets the address getters
 * see whether the buffer is locked. When the last reference goes, ~Impl frees the memory or gives
 * it back.
 */
#include "platform/media/pixel_buffer.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

namespace platform::media {

namespace {

// A plane's place in the memory together with its size in pixels, worked out once at creation so
// that the getters only look it up.
struct Plane
{
    std::size_t offset = 0;
    std::size_t bytesPerRow = 0;
    int width = 0;
    int height = 0;
};

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

void checkSizeAndFormat(FourCC format, int width, int height)
{
    if (width < 1 || height < 1) {
        throw std::invalid_argument("A pixel buffer must be at least 1 x 1 pixels, not " + sizeText(width, height) +
                                    ".");
    }
    if (!isKnownPixelFormat(format)) {
        throw std::invalid_argument("Unknown pixel format " + fourCCToString(format) + " for a pixel buffer.");
    }
}

// Counts a packed layout as one plane, so the layout loops run once for it. The public
// planeCount() answers 0 for the same buffer.
std::size_t layoutPlaneCount(FourCC format)
{
    return isPlanarPixelFormat(format) ? planeCountOf(format) : 1;
}

std::invalid_argument tooLarge(FourCC format, int width, int height)
{
    return std::invalid_argument("A pixel buffer of " + sizeText(width, height) + " pixels in " +
                                 fourCCToString(format) + " does not fit in memory.");
}

// Reports every failure of planeGeometry as a size that does not fit, so callers run
// checkSizeAndFormat first to give a bad size or unknown format its own message.
PlaneGeometry geometryOf(FourCC format, int width, int height, std::size_t plane)
{
    PlaneGeometry geometry;
    if (!planeGeometry(format, width, height, plane, &geometry)) {
        throw tooLarge(format, width, height);
    }
    return geometry;
}

// Rounds up to a multiple of alignment, which must not be 0 but need not be a power of two. 100
// with alignment 16 gives 115 / 16 = 7, then 112. False when the sum overflows; result then holds
// no usable value.
bool roundUp(std::size_t value, std::size_t alignment, std::size_t* result)
{
    if (__builtin_add_overflow(value, alignment - 1, result)) {
        return false;
    }
    *result = *result / alignment * alignment;
    return true;
}

} // namespace

struct PixelBuffer::Impl
{
    FourCC format = 0;
    int width = 0;
    int height = 0;
    bool planar = false;
    std::vector<Plane> planes; // always at least one: plane 0 of a packed layout is the whole frame
    std::uint8_t* data = nullptr;
    std::size_t byteCount = 0;
    // Set for memory of the buffer's own.
    std::uint8_t* ownedBlock = nullptr;
    Memory lent;

    // Guards the two counts and is held while the lender's lock and unlock callbacks run, so those
    // callbacks must not lock or unlock this same buffer: the mutex is not recursive.
    std::mutex lockMutex;
    std::size_t readOnlyLocks = 0;
    std::size_t readWriteLocks = 0;
    // Mirrors the two counts for readers that do not take the mutex.
    std::atomic<std::size_t> lockCount{0};

    ~Impl()
    {
        // A buffer may go while still locked. The lender's unlock then runs once, whatever the
        // count, and before release gives the memory back.
        if (lockCount.load() != 0 && lent.unlock) {
            lent.unlock();
        }
        if (ownedBlock) {
            std::free(ownedBlock);
        } else if (lent.release) {
            lent.release();
        }
    }

    // Null for a packed layout even though planes holds an entry for it; this is what makes the
    // per-plane getters answer 0 or null there.
    Plane const* planeAt(std::size_t plane) const { return planar && plane < planes.size() ? &planes[plane] : nullptr; }
};

PixelBuffer::PixelBuffer(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

PixelBuffer::~PixelBuffer() = default;

std::size_t PixelBuffer::standardLayout(FourCC format, int width, int height, std::vector<PlaneLayout>* planes,
                                        std::size_t* usedBytes, std::size_t rowAlignment)
{
    checkSizeAndFormat(format, width, height);
    if (rowAlignment == 0) {
        throw std::invalid_argument("A pixel buffer's rows cannot be aligned to 0 bytes.");
    }
    planes->clear();
    std::size_t total = 0;
    for (std::size_t index = 0; index < layoutPlaneCount(format); ++index) {
        PlaneGeometry const geometry = geometryOf(format, width, height, index);
        PlaneLayout plane;
        plane.offset = total;
        std::size_t planeBytes = 0;
        // Two planes whose rows need 100 bytes, 10 and 5 rows high, aligned to 16: both strides
        // become 112, the planes take 1120 and 560 bytes, and the second starts at 1120. The total
        // of 1680 is then rounded up to an allocation of 1728.
        if (!roundUp(geometry.minBytesPerRow, rowAlignment, &plane.bytesPerRow) ||
            __builtin_mul_overflow(plane.bytesPerRow, std::size_t(geometry.height), &planeBytes) ||
            __builtin_add_overflow(total, planeBytes, &total)) {
            throw tooLarge(format, width, height);
        }
        planes->push_back(plane);
    }
    std::size_t allocation = 0;
    if (!roundUp(total, kBlockAlignment, &allocation)) {
        throw tooLarge(format, width, height);
    }
    // The planes follow each other without a gap, so the last one ends at the sum of their sizes.
    if (usedBytes)
        *usedBytes = total;
    return allocation;
}

PixelBuffer* PixelBuffer::create(FourCC format, int width, int height)
{
    std::vector<PlaneLayout> layout;
    std::size_t total = 0;
    std::size_t const allocation = standardLayout(format, width, height, &layout, &total);
    auto impl = std::make_unique<Impl>();
    impl->format = format;
    impl->width = width;
    impl->height = height;
    impl->planar = isPlanarPixelFormat(format);
    for (std::size_t index = 0; index < layout.size(); ++index) {
        PlaneGeometry const geometry = geometryOf(format, width, height, index);
        Plane plane;
        plane.width = geometry.width;
        plane.height = geometry.height;
        plane.offset = layout[index].offset;
        plane.bytesPerRow = layout[index].bytesPerRow;
        impl->planes.push_back(plane);
    }
    // aligned_alloc wants a size that is a multiple of the alignment, which standardLayout's
    // rounding provides. The block comes from the C allocator, so ~Impl returns it with free, not
    // delete.
    auto* block = static_cast<std::uint8_t*>(std::aligned_alloc(kBlockAlignment, allocation));
    if (!block) {
        throw std::runtime_error("Out of memory for a pixel buffer of " + sizeText(width, height) + " pixels.");
    }
    // Zeroed so that a frame never shows what the memory held before.
    std::memset(block, 0, allocation);
    impl->ownedBlock = block;
    impl->data = block;
    // The end of the last plane, not the rounded allocation, so dataSize() leaves out the padding
    // at the end of the block.
    impl->byteCount = total;
    return new PixelBuffer(std::move(impl));
}

PixelBuffer* PixelBuffer::createWithMemory(FourCC format, int width, int height, std::vector<PlaneLayout> const& planes,
                                           Memory memory)
{
    checkSizeAndFormat(format, width, height);
    if (!memory.data || memory.byteCount == 0) {
        throw std::invalid_argument("A pixel buffer needs memory: the data pointer is null or the size is 0.");
    }
    std::size_t const expectedPlanes = layoutPlaneCount(format);
    if (planes.size() != expectedPlanes) {
        throw std::invalid_argument("A pixel buffer in " + fourCCToString(format) + " has " +
                                    std::to_string(expectedPlanes) + " plane(s), but " + std::to_string(planes.size()) +
                                    " were given.");
    }
    auto impl = std::make_unique<Impl>();
    impl->format = format;
    impl->width = width;
    impl->height = height;
    impl->planar = isPlanarPixelFormat(format);
    std::size_t previousEnd = 0;
    for (std::size_t index = 0; index < planes.size(); ++index) {
        PlaneGeometry const geometry = geometryOf(format, width, height, index);
        PlaneLayout const& layout = planes[index];
        if (layout.bytesPerRow < geometry.minBytesPerRow) {
            throw std::invalid_argument("Plane " + std::to_string(index) + " of a pixel buffer has a row stride of " +
                                        std::to_string(layout.bytesPerRow) + " bytes, below the " +
                                        std::to_string(geometry.minBytesPerRow) + " bytes a row takes.");
        }
        // Each plane must start at or after the end of the one before. Gaps are allowed, and so is
        // a first plane that does not start at 0.
        if (layout.offset < previousEnd) {
            throw std::invalid_argument("Plane " + std::to_string(index) +
                                        " of a pixel buffer overlaps the plane before it.");
        }
        std::size_t planeBytes = 0;
        std::size_t end = 0;
        // The last row counts with its full stride, padding included: offset 64 with 10 rows of
        // 128 bytes ends at 1344, so 1343 bytes of memory are refused. An overflow in either step
        // is refused the same way.
        if (__builtin_mul_overflow(layout.bytesPerRow, std::size_t(geometry.height), &planeBytes) ||
            __builtin_add_overflow(layout.offset, planeBytes, &end) || end > memory.byteCount) {
            throw std::invalid_argument("Plane " + std::to_string(index) +
                                        " of a pixel buffer runs past the end of its " +
                                        std::to_string(memory.byteCount) + " bytes of memory.");
        }
        previousEnd = end;
        Plane plane;
        plane.offset = layout.offset;
        plane.bytesPerRow = layout.bytesPerRow;
        plane.width = geometry.width;
        plane.height = geometry.height;
        impl->planes.push_back(plane);
    }
    impl->data = memory.data;
    impl->byteCount = memory.byteCount;
    // The lender's callbacks move in only after every check has passed. Until then lent is empty,
    // so an exception above destroys the Impl without running release.
    impl->lent = std::move(memory);
    return new PixelBuffer(std::move(impl));
}

FourCC PixelBuffer::pixelFormat() const
{
    return d->format;
}

int PixelBuffer::width() const
{
    return d->width;
}

int PixelBuffer::height() const
{
    return d->height;
}

bool PixelBuffer::isPlanar() const
{
    return d->planar;
}

std::size_t PixelBuffer::planeCount() const
{
    return d->planar ? d->planes.size() : 0;
}

std::size_t PixelBuffer::bytesPerRow() const
{
    return d->planes.front().bytesPerRow;
}

std::size_t PixelBuffer::dataSize() const
{
    // Cannot wrap, since the first plane was found to end inside the memory. For 4096 bytes of
    // lent memory and a first plane at 256 this is 3840, which takes in any later planes and
    // unused bytes at the end.
    return d->byteCount - d->planes.front().offset;
}

bool PixelBuffer::lockBaseAddress(LockMode mode)
{
    std::lock_guard<std::mutex> lock(d->lockMutex);
    // Only the step from no locks to one asks the lender; further locks of either mode just count.
    // A refusal returns before any count changes, so the caller has nothing to unlock.
    if (d->readOnlyLocks + d->readWriteLocks == 0 && d->lent.lock && !d->lent.lock()) {
        return false;
    }
    std::size_t& count = mode == LockMode::ReadOnly ? d->readOnlyLocks : d->readWriteLocks;
    ++count;
    d->lockCount.store(d->readOnlyLocks + d->readWriteLocks, std::memory_order_release);
    return true;
}

bool PixelBuffer::unlockBaseAddress(LockMode mode)
{
    std::lock_guard<std::mutex> lock(d->lockMutex);
    std::size_t& count = mode == LockMode::ReadOnly ? d->readOnlyLocks : d->readWriteLocks;
    // Each mode has its own count, so a read-only lock cannot be undone with a read-write unlock;
    // the mismatch changes nothing.
    if (count == 0) {
        return false;
    }
    --count;
    std::size_t const remaining = d->readOnlyLocks + d->readWriteLocks;
    d->lockCount.store(remaining, std::memory_order_release);
    // Both modes must be back to 0: with one lock of each mode held, the first unlock leaves the
    // memory reachable and the second runs the callback.
    if (remaining == 0 && d->lent.unlock) {
        d->lent.unlock();
    }
    return true;
}

bool PixelBuffer::isLocked() const
{
    return d->lockCount.load(std::memory_order_acquire) != 0;
}

std::uint8_t* PixelBuffer::baseAddress() const
{
    // The lock state is read at this moment only. The caller must hold its own lock for as long as
    // it uses the pointer.
    return isLocked() ? d->data + d->planes.front().offset : nullptr;
}

std::uint8_t* PixelBuffer::baseAddressOfPlane(std::size_t plane) const
{
    Plane const* p = d->planeAt(plane);
    return p && isLocked() ? d->data + p->offset : nullptr;
}

int PixelBuffer::widthOfPlane(std::size_t plane) const
{
    Plane const* p = d->planeAt(plane);
    return p ? p->width : 0;
}

int PixelBuffer::heightOfPlane(std::size_t plane) const
{
    Plane const* p = d->planeAt(plane);
    return p ? p->height : 0;
}

std::size_t PixelBuffer::bytesPerRowOfPlane(std::size_t plane) const
{
    Plane const* p = d->planeAt(plane);
    return p ? p->bytesPerRow : 0;
}

int PixelBuffer::descriptor() const
{
    // Handed out as it is, not duplicated, so closing it stays with the memory's owner.
    return d->lent.descriptor;
}

std::uint64_t PixelBuffer::memoryId() const
{
    return d->lent.id;
}

std::weak_ptr<void> PixelBuffer::lifeToken() const
{
    return d->lent.lifeToken;
}

void PixelBuffer::discardOnRelease()
{
    // Only passes the request on; the memory stays usable through this buffer. A pool's callback
    // sets a flag that the pool reads when the block comes back.
    if (d->lent.discard) {
        d->lent.discard();
    }
}

} // namespace platform::media
