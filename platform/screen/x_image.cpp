#include "platform/screen/x_image.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <cstring>
#include <limits>
#include <memory>

namespace platform::screen::x11 {

namespace {

int bytesPerRow(int width, PixelLayout const& layout)
{
    int const pad = layout.scanlinePad > 0 ? layout.scanlinePad : 32;
    std::int64_t const bits = std::int64_t(width) * layout.bitsPerPixel;
    return int((bits + pad - 1) / pad * pad / 8);
}

// Position and width of a contiguous bit mask.
struct Channel
{
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t mask)
    {
        if (!mask)
            return;
        while (!(mask & 1u)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1u) {
            mask >>= 1;
            ++bits;
        }
    }

    std::uint32_t toByte(std::uint32_t word) const
    {
        if (bits == 0)
            return 0;
        std::uint32_t const value = (word >> shift) & ((bits >= 32 ? 0u : (1u << bits)) - 1u);
        if (bits == 8)
            return value;
        if (bits > 8)
            return value >> (bits - 8);
        // Widen so that the largest value becomes 255.
        std::uint32_t const largest = (1u << bits) - 1u;
        return (value * 255u + largest / 2u) / largest;
    }
};

bool hostIsLittleEndian()
{
    std::uint32_t const probe = 1;
    std::uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// A fresh segment of that size, attached to the connection; null when the system or the server refuses.
std::unique_ptr<SharedSegment> attachSegment(Connection const& connection, std::size_t size)
{
    xcb_connection_t* c = connection.get();
    auto shared = std::make_unique<SharedSegment>();
    shared->connection = c;
    shared->size = size;
    shared->id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shared->id < 0)
        return nullptr;
    shared->address = mapSegment(shared->id, size);
    if (!shared->address)
        return nullptr;
    xcb_shm_seg_t const segment = xcb_generate_id(c);
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, segment, shared->id, 0));
    if (error) {
        std::free(error);
        return nullptr;
    }
    shared->segment = segment;
    // The server holds the segment now; marking it for removal lets the system free it even if we die.
    shmctl(shared->id, IPC_RMID, nullptr);
    shared->id = -1;
    return shared;
}

bool readShared(Connection const& connection, xcb_drawable_t drawable, int x, int y, int width, int height,
                xcb_visualid_t visual, Image* image)
{
    if (!connection.hasSharedMemory())
        return false;
    // The largest layout the server may use: 32 bits per pixel, rows padded to at most 32 bits.
    std::size_t const size = std::size_t(width) * std::size_t(height) * 4u;
    std::unique_ptr<SharedSegment> shared = connection.takeSegment(size);
    if (!shared) {
        shared = attachSegment(connection, size);
        if (!shared)
            return false;
    }
    xcb_connection_t* c = connection.get();
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, drawable, std::int16_t(x), std::int16_t(y), std::uint16_t(width), std::uint16_t(height),
                          ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, shared->segment, 0),
        &error));
    bool ok = false;
    if (reply) {
        PixelLayout layout;
        int const stride = connection.pixelLayout(reply->depth, visual ? visual : reply->visual, &layout)
                               ? bytesPerRow(width, layout)
                               : 0;
        ok = stride > 0 && std::size_t(stride) * std::size_t(height) <= shared->size &&
             reply->size >= std::uint32_t(stride) * std::uint32_t(height) &&
             convertPixels(static_cast<std::uint8_t const*>(shared->address), width, height, stride, reply->depth,
                           layout, connection.isImageLittleEndian(), image);
    }
    std::free(error);
    // The server has written and the pixels are copied out: the segment is free for the next read, also after an
    // error about the drawable, which leaves the segment as it was.
    connection.keepSegment(std::move(shared));
    return ok;
}

bool readSocket(Connection const& connection, xcb_drawable_t drawable, int x, int y, int width, int height,
                xcb_visualid_t visual, Image* image)
{
    xcb_connection_t* c = connection.get();
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(x), std::int16_t(y),
                                          std::uint16_t(width), std::uint16_t(height), ~0u),
                            &error));
    if (!reply) {
        std::free(error);
        return false;
    }
    PixelLayout layout;
    if (!connection.pixelLayout(reply->depth, visual ? visual : reply->visual, &layout))
        return false;
    int const stride = bytesPerRow(width, layout);
    int const length = xcb_get_image_data_length(reply.get());
    if (length < 0 || std::int64_t(length) < std::int64_t(stride) * height)
        return false;
    return convertPixels(xcb_get_image_data(reply.get()), width, height, stride, reply->depth, layout,
                         connection.isImageLittleEndian(), image);
}

} // namespace

void* mapSegment(int id, std::size_t size)
{
    void* const reserved = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
        void* const address = shmat(id, nullptr, 0);
        return address == reinterpret_cast<void*>(-1) ? nullptr : address;
    }
    // SHM_REMAP puts the segment in place of the reservation.
    void* const address = shmat(id, reserved, SHM_REMAP);
    if (address == reinterpret_cast<void*>(-1)) {
        munmap(reserved, size);
        return nullptr;
    }
    return address;
}

bool convertPixels(std::uint8_t const* source, int width, int height, int sourceBytesPerRow, std::uint8_t depth,
                   PixelLayout const& layout, bool littleEndian, Image* image)
{
    if (layout.bitsPerPixel != 32 || width <= 0 || height <= 0 || !source)
        return false;
    image->width = width;
    image->height = height;
    image->bytesPerRow = width * 4;
    image->data.resize(std::size_t(image->bytesPerRow) * std::size_t(height));

    bool const swap = littleEndian != hostIsLittleEndian();
    bool const standard = layout.redMask == 0xff0000u && layout.greenMask == 0xff00u && layout.blueMask == 0xffu;
    // Depth 24 leaves the top byte undefined; in depth 32 it is the alpha of premultiplied pixels.
    std::uint32_t const opaque = depth >= 32 ? 0u : 0xff000000u;
    Channel const red(layout.redMask);
    Channel const green(layout.greenMask);
    Channel const blue(layout.blueMask);
    Channel const alpha(depth >= 32 ? ~(layout.redMask | layout.greenMask | layout.blueMask) : 0u);

    for (int row = 0; row < height; ++row) {
        std::uint8_t const* in = source + std::size_t(row) * std::size_t(sourceBytesPerRow);
        std::uint8_t* out = image->data.data() + std::size_t(row) * std::size_t(image->bytesPerRow);
        for (int column = 0; column < width; ++column, in += 4, out += 4) {
            std::uint32_t word = 0;
            std::memcpy(&word, in, 4);
            if (swap)
                word = __builtin_bswap32(word);
            std::uint32_t result;
            if (standard) {
                result = word | opaque;
            } else {
                std::uint32_t const a = depth >= 32 ? alpha.toByte(word) : 0xffu;
                result = (a << 24) | (red.toByte(word) << 16) | (green.toByte(word) << 8) | blue.toByte(word);
            }
            std::memcpy(out, &result, 4);
        }
    }
    return true;
}

bool readDrawable(Connection const& connection, xcb_drawable_t drawable, int x, int y, int width, int height,
                  xcb_visualid_t visual, Transfer transfer, Image* image)
{
    // The protocol carries positions as 16-bit signed and sizes as 16-bit unsigned numbers.
    constexpr int maxPosition = std::numeric_limits<std::int16_t>::max();
    constexpr int minPosition = std::numeric_limits<std::int16_t>::min();
    constexpr int maxSize = std::numeric_limits<std::uint16_t>::max();
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize || x < minPosition || x > maxPosition ||
        y < minPosition || y > maxPosition)
        return false;
    switch (transfer) {
    case Transfer::SharedMemory:
        return readShared(connection, drawable, x, y, width, height, visual, image);
    case Transfer::Socket:
        return readSocket(connection, drawable, x, y, width, height, visual, image);
    case Transfer::Any:
        break;
    }
    // Shared memory fails where the server lives on another machine or in another IPC namespace; the socket
    // always works.
    return readShared(connection, drawable, x, y, width, height, visual, image) ||
           readSocket(connection, drawable, x, y, width, height, visual, image);
}

} // namespace platform::screen::x11
