#pragma once

#include "platform/media/media_object.h"
#include "platform/media/pixel_layout.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::media {

// Uncompressed pixels of one frame in one block of memory, in one plane (packed layouts) or several. The memory
// is reached only between lockBaseAddress and unlockBaseAddress; locks are counted, so several holders may lock
// at once. Every plane lies wholly inside the memory, so a reader that keeps to a plane's rows, or to dataSize()
// bytes from the base address, never leaves it.
class PixelBuffer final : public MediaObject
{
public:
    // Where a plane starts in the memory and how many bytes each of its rows takes (rows may be padded).
    struct PlaneLayout
    {
        std::size_t offset = 0;
        std::size_t bytesPerRow = 0;
    };

    // Memory lent by a producer, such as a mapped capture buffer, a decoder's frame, a pool's block on the heap or
    // in shared memory, or a peer's frame mapped into this process.
    struct Memory
    {
        std::uint8_t* data = nullptr;
        std::size_t byteCount = 0;
        // Runs once, when the last reference goes: gives the memory back to its owner.
        std::function<void()> release;
        // Asked whenever a lock finds the buffer unlocked: false when the memory cannot be reached now (its device
        // is gone, say), and the lock then fails.
        std::function<bool()> lock;
        // Runs when the last lock goes.
        std::function<void()> unlock;
        // The file the memory is mapped from (a sealed memfd a peer may map as well), kept open by the owner for as
        // long as the memory lives; -1 for memory no other process can reach.
        int descriptor = -1;
        // An identifier of the memory unique in this process and kept while it is lent again and again (a pool's
        // block); 0 when it has none.
        std::uint64_t id = 0;
        // Alive as long as the memory is, lent or waiting in a pool, so a peer that maps it can be told to let go.
        std::weak_ptr<void> lifeToken;
        // Asked to drop the memory when it comes back rather than lend it again (a peer may still read it).
        std::function<void()> discard;
    };

    enum class LockMode
    {
        ReadOnly,
        ReadWrite,
    };

    // A buffer with zeroed memory of its own: planes one after the other, rows padded to 16 bytes. The caller owns
    // the one reference. Throws std::invalid_argument for a size below 1 x 1 or an unknown layout, and
    // std::runtime_error when the memory cannot be had.
    static PixelBuffer* create(FourCC format, int width, int height);
    // The alignment of the memory create() allocates, and of the size it allocates.
    static constexpr std::size_t kBlockAlignment = 64;
    // The row alignment create() gives.
    static constexpr std::size_t kRowAlignment = 16;
    // The layout create() gives a buffer of that format and size, and the bytes its memory takes (rounded up to
    // kBlockAlignment), so that memory kept for such buffers can be lent to createWithMemory. usedBytes, when
    // given, gets where the last plane ends: the memory such a buffer reports. Rows are padded to rowAlignment
    // bytes. Throws std::invalid_argument as create() does, and for a row alignment of 0.
    static std::size_t standardLayout(FourCC format, int width, int height, std::vector<PlaneLayout>* planes,
                                      std::size_t* usedBytes = nullptr, std::size_t rowAlignment = kRowAlignment);
    // A buffer over lent memory, nothing copied: one layout entry per plane (one for a packed layout), in
    // ascending order of offset. Throws std::invalid_argument, leaving the memory to the caller, for a size below
    // 1 x 1, an unknown layout, null or empty memory, a missing or extra plane, a row stride below the bytes a row
    // takes, overlapping planes or a plane that runs past the end of the memory.
    static PixelBuffer* createWithMemory(FourCC format, int width, int height, std::vector<PlaneLayout> const& planes,
                                         Memory memory);

    FourCC pixelFormat() const;
    int width() const;
    int height() const;
    bool isPlanar() const;
    // 0 for a packed layout.
    std::size_t planeCount() const;
    // The row stride of the first plane.
    std::size_t bytesPerRow() const;
    // The bytes from the base address to the end of the memory.
    std::size_t dataSize() const;

    // False when the memory cannot be reached; an unlock fails when no lock of that mode is held.
    bool lockBaseAddress(LockMode mode);
    bool unlockBaseAddress(LockMode mode);
    bool isLocked() const;

    // The first byte of the first plane; null while the buffer is not locked.
    std::uint8_t* baseAddress() const;
    // Null while not locked. The plane functions answer 0 (or null) for a packed layout and a plane that does not
    // exist.
    std::uint8_t* baseAddressOfPlane(std::size_t plane) const;
    int widthOfPlane(std::size_t plane) const;
    int heightOfPlane(std::size_t plane) const;
    std::size_t bytesPerRowOfPlane(std::size_t plane) const;

    // What the memory says of itself (see Memory): -1, 0 and an expired token for memory of the buffer's own.
    int descriptor() const;
    std::uint64_t memoryId() const;
    std::weak_ptr<void> lifeToken() const;
    // The memory may still be read by a peer: its owner drops it when this buffer goes rather than lend it again.
    // Does nothing for memory whose owner cannot be asked.
    void discardOnRelease();

private:
    struct Impl;

    explicit PixelBuffer(std::unique_ptr<Impl> impl);
    ~PixelBuffer() override;

    std::unique_ptr<Impl> d;
};

} // namespace platform::media
