#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

// The layer's own connection to the X server named by DISPLAY; not part of the layer's interface, but open to its
// tests.
namespace platform::screen::x11 {

// Replies of xcb are malloc'ed; the caller frees them.
struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// How one depth's pixels are laid out in ZPixmap images.
struct PixelLayout
{
    int bitsPerPixel = 0;
    int scanlinePad = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
};

// A System V shared memory segment that the server has attached to one connection (MIT-SHM), through which it
// hands over pixels without the socket. Detached, unmapped and removed when destroyed.
struct SharedSegment
{
    int id = -1;
    void* address = nullptr;
    std::size_t size = 0;
    xcb_shm_seg_t segment = 0;
    xcb_connection_t* connection = nullptr;

    SharedSegment() = default;
    ~SharedSegment();
    SharedSegment(SharedSegment const&) = delete;
    SharedSegment& operator=(SharedSegment const&) = delete;
};

class Connection
{
public:
    // The process-wide connection, opened on first use and opened again after the server broke it; null when no
    // server can be reached. Holders keep a broken connection alive until they let go.
    static std::shared_ptr<Connection> shared();
    // A connection of the caller's own; null when the server cannot be reached.
    static std::shared_ptr<Connection> open(char const* displayName = nullptr);

    ~Connection();
    Connection(Connection const&) = delete;
    Connection& operator=(Connection const&) = delete;

    xcb_connection_t* get() const { return m_connection; }
    xcb_screen_t* screen() const { return m_screen; }
    xcb_window_t root() const { return m_screen->root; }
    bool isBroken() const;

    bool hasSharedMemory() const { return m_hasShm; }
    bool hasXFixes() const { return m_hasXFixes; }
    // NameWindowPixmap needs Composite 0.2.
    bool hasComposite() const { return m_hasComposite; }
    // GetMonitors needs RandR 1.5.
    bool hasMonitors() const { return m_hasMonitors; }

    // The layout of images of that depth; the visual gives the colour masks, and without one (0, as for pixmaps)
    // the first TrueColor visual of the depth does. False when the depth or a fitting visual is unknown.
    bool pixelLayout(std::uint8_t depth, xcb_visualid_t visual, PixelLayout* layout) const;
    bool isImageLittleEndian() const;

    // The segment that the last read of pixels through shared memory used, when it holds size bytes and not far
    // more; null otherwise. A steady run of reads of one size so maps no fresh memory per read. The taker owns it
    // until it gives it back; a thread that finds none makes its own.
    std::unique_ptr<SharedSegment> takeSegment(std::size_t size) const;
    // Keeps the segment for the next read, in place of any kept before. It must be attached to this connection.
    void keepSegment(std::unique_ptr<SharedSegment> segment) const;

private:
    Connection(xcb_connection_t* connection, xcb_screen_t* screen);
    void queryExtensions();

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    bool m_hasShm = false;
    bool m_hasXFixes = false;
    bool m_hasComposite = false;
    bool m_hasMonitors = false;
    mutable std::mutex m_segmentMutex;
    mutable std::unique_ptr<SharedSegment> m_keptSegment;
};

} // namespace platform::screen::x11
