#include "platform/screen/display_stream.h"

#include "platform/screen/x_connection.h"
#include "platform/screen/x_image.h"

#include <libyuv/scale_argb.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::screen {

namespace {

using Clock = std::chrono::steady_clock;

bool hostIsLittleEndian()
{
    std::uint32_t const probe = 1;
    std::uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// One buffer of the ring: the segment the server writes into, and room for a converted or scaled picture when
// the grab cannot be handed out as it is.
struct Slot
{
    int shmId = -1;
    std::uint8_t* address = nullptr;
    xcb_shm_seg_t segment = 0;
    std::vector<std::uint8_t> converted;
    std::vector<std::uint8_t> scaled;
    std::atomic<bool> busy{false};
};

// Outlives the stream while surfaces are held: the segments stay attached until the last one goes.
struct Ring
{
    std::shared_ptr<x11::Connection> connection;
    std::vector<std::unique_ptr<Slot>> slots;

    ~Ring()
    {
        for (auto const& slot : slots) {
            if (slot->segment)
                xcb_shm_detach(connection->get(), slot->segment);
            if (slot->address)
                shmdt(slot->address);
        }
        xcb_flush(connection->get());
    }
};

class RingSurface final : public Surface
{
public:
    RingSurface(std::shared_ptr<Ring> ring, Slot* slot, std::uint8_t const* data, int width, int height,
                int bytesPerRow)
        : m_ring(std::move(ring)), m_slot(slot), m_data(data), m_width(width), m_height(height),
          m_bytesPerRow(bytesPerRow)
    {}
    ~RingSurface() override { m_slot->busy.store(false, std::memory_order_release); }

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    int bytesPerRow() const override { return m_bytesPerRow; }
    std::uint8_t const* data() const override { return m_data; }

private:
    std::shared_ptr<Ring> m_ring;
    Slot* m_slot;
    std::uint8_t const* m_data;
    int m_width;
    int m_height;
    int m_bytesPerRow;
};

// Premultiplied source over opaque destination, both 0xAARRGGBB words.
void blendCursor(std::uint8_t* target, int width, int height, int bytesPerRow, int left, int top,
                 std::uint32_t const* cursor, int cursorWidth, int cursorHeight)
{
    int const x0 = std::max(0, left);
    int const y0 = std::max(0, top);
    int const x1 = std::min(width, left + cursorWidth);
    int const y1 = std::min(height, top + cursorHeight);
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(target + std::size_t(y) * std::size_t(bytesPerRow));
        std::uint32_t const* source = cursor + std::size_t(y - top) * std::size_t(cursorWidth);
        for (int x = x0; x < x1; ++x) {
            std::uint32_t const s = source[x - left];
            std::uint32_t const a = s >> 24;
            if (a == 0)
                continue;
            if (a == 255) {
                row[x] = s;
                continue;
            }
            std::uint32_t const d = row[x];
            std::uint32_t const keep = 255 - a;
            auto channel = [&](int shift) {
                std::uint32_t const value = ((s >> shift) & 0xffu) + (((d >> shift) & 0xffu) * keep + 127u) / 255u;
                return std::min<std::uint32_t>(value, 255u) << shift;
            };
            row[x] = 0xff000000u | channel(16) | channel(8) | channel(0);
        }
    }
}

} // namespace

struct DisplayStream::State
{
    Options options;
    Handler handler;
    std::shared_ptr<x11::Connection> connection;
    std::shared_ptr<Ring> ring;
    bool sharedMemory = false;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool started = false;
    std::thread thread;

    bool makeRing()
    {
        ring = std::make_shared<Ring>();
        ring->connection = connection;
        int const depth = std::max(1, options.queueDepth);
        std::size_t const size = std::size_t(options.width) * std::size_t(options.height) * 4u;
        sharedMemory = options.allowSharedMemory && connection->hasSharedMemory();
        for (int i = 0; i < depth; ++i) {
            auto slot = std::make_unique<Slot>();
            if (sharedMemory && !attach(*slot, size))
                sharedMemory = false;
            ring->slots.push_back(std::move(slot));
        }
        if (!sharedMemory) {
            // All or nothing: a ring that is half shared would make the frame rate depend on which buffer is free.
            for (auto const& slot : ring->slots) {
                if (slot->segment)
                    xcb_shm_detach(connection->get(), slot->segment);
                if (slot->address)
                    shmdt(slot->address);
                slot->segment = 0;
                slot->address = nullptr;
            }
        }
        return true;
    }

    bool attach(Slot& slot, std::size_t size)
    {
        xcb_connection_t* c = connection->get();
        slot.shmId = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (slot.shmId < 0)
            return false;
        void* const address = x11::mapSegment(slot.shmId, size);
        if (!address) {
            shmctl(slot.shmId, IPC_RMID, nullptr);
            return false;
        }
        slot.address = static_cast<std::uint8_t*>(address);
        xcb_shm_seg_t const segment = xcb_generate_id(c);
        xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, segment, slot.shmId, 0));
        // Once the server holds it (or failed to), the segment is marked for removal: the system frees it when
        // the last of us and the server lets go, even if this process dies.
        shmctl(slot.shmId, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
            return false;
        }
        slot.segment = segment;
        return true;
    }

    Slot* freeSlot()
    {
        for (auto const& slot : ring->slots) {
            bool expected = false;
            if (slot->busy.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
                return slot.get();
        }
        return nullptr;
    }

    // Grabs into the slot; the picture's first byte and row length.
    bool grab(Slot& slot, std::uint8_t** pixels, int* stride)
    {
        xcb_connection_t* c = connection->get();
        int const w = options.width;
        int const h = options.height;
        xcb_generic_error_t* error = nullptr;
        if (sharedMemory) {
            x11::Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
                c,
                xcb_shm_get_image(c, connection->root(), std::int16_t(options.x), std::int16_t(options.y),
                                  std::uint16_t(w), std::uint16_t(h), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, slot.segment, 0),
                &error));
            if (!reply) {
                std::free(error);
                return false;
            }
            return place(slot, slot.address, reply->depth, reply->visual, pixels, stride);
        }
        x11::Reply<xcb_get_image_reply_t> reply(
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, connection->root(), std::int16_t(options.x),
                                              std::int16_t(options.y), std::uint16_t(w), std::uint16_t(h), ~0u),
                                &error));
        if (!reply) {
            std::free(error);
            return false;
        }
        if (std::int64_t(xcb_get_image_data_length(reply.get())) < std::int64_t(w) * h * 4)
            return false;
        return place(slot, xcb_get_image_data(reply.get()), reply->depth, reply->visual, pixels, stride, true);
    }

    // Makes the grabbed words opaque 0xAARRGGBB, in the segment itself where the server's layout is that already.
    bool place(Slot& slot, std::uint8_t* source, std::uint8_t depth, xcb_visualid_t visual, std::uint8_t** pixels,
               int* stride, bool mustCopy = false)
    {
        int const w = options.width;
        int const h = options.height;
        x11::PixelLayout layout;
        if (!connection->pixelLayout(depth, visual, &layout) || layout.bitsPerPixel != 32)
            return false;
        bool const plain = layout.redMask == 0xff0000u && layout.greenMask == 0xff00u && layout.blueMask == 0xffu &&
                           connection->isImageLittleEndian() == hostIsLittleEndian();
        if (plain && !mustCopy) {
            // Depth 24 leaves the top byte undefined.
            std::size_t const words = std::size_t(w) * std::size_t(h);
            auto* word = reinterpret_cast<std::uint32_t*>(source);
            for (std::size_t i = 0; i < words; ++i)
                word[i] |= 0xff000000u;
            *pixels = source;
            *stride = w * 4;
            return true;
        }
        Image converted;
        // The previous frame's buffer, of the same size: converting into it spares an allocation per frame.
        converted.data = std::move(slot.converted);
        if (!x11::convertPixels(source, w, h, w * 4, depth, layout, connection->isImageLittleEndian(), &converted))
            return false;
        slot.converted = std::move(converted.data);
        *pixels = slot.converted.data();
        *stride = converted.bytesPerRow;
        return true;
    }

    void drawCursor(std::uint8_t* pixels, int stride)
    {
        if (!options.showCursor || !connection->hasXFixes())
            return;
        xcb_connection_t* c = connection->get();
        x11::Reply<xcb_xfixes_get_cursor_image_reply_t> reply(
            xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
        if (!reply || reply->width == 0 || reply->height == 0)
            return;
        if (xcb_xfixes_get_cursor_image_cursor_image_length(reply.get()) < int(reply->width) * int(reply->height))
            return;
        blendCursor(pixels, options.width, options.height, stride, reply->x - reply->xhot - options.x,
                    reply->y - reply->yhot - options.y, xcb_xfixes_get_cursor_image_cursor_image(reply.get()),
                    reply->width, reply->height);
    }

    std::shared_ptr<Surface> capture()
    {
        Slot* slot = freeSlot();
        if (!slot)
            return nullptr;
        std::uint8_t* pixels = nullptr;
        int stride = 0;
        if (!grab(*slot, &pixels, &stride)) {
            slot->busy.store(false, std::memory_order_release);
            return nullptr;
        }
        drawCursor(pixels, stride);
        int const ow = options.outputWidth;
        int const oh = options.outputHeight;
        if (ow != options.width || oh != options.height) {
            slot->scaled.resize(std::size_t(ow) * std::size_t(oh) * 4u);
            libyuv::ARGBScale(pixels, stride, options.width, options.height, slot->scaled.data(), ow * 4, ow, oh,
                              libyuv::kFilterBox);
            pixels = slot->scaled.data();
            stride = ow * 4;
        }
        return std::make_shared<RingSurface>(ring, slot, pixels, ow, oh, stride);
    }

    void run(Handler const& deliver)
    {
        auto const period =
            options.minFrameTimeMs > 0
                ? std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(options.minFrameTimeMs))
                : std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(16667));
        Clock::time_point due = Clock::now();
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait_until(lock, due, [this] { return stopping; });
                if (stopping)
                    break;
            }
            Clock::time_point const now = Clock::now();
            due += period;
            // A stream that fell behind (a loaded machine) starts counting again instead of catching up.
            if (due < now)
                due = now + period;
            if (connection->isBroken())
                break;
            std::shared_ptr<Surface> surface = capture();
            if (!surface)
                continue;
            try {
                deliver(Status::FrameComplete, surface);
            } catch (...) {
                // The owner's failure is its own; the stream goes on.
            }
        }
        try {
            deliver(Status::Stopped, nullptr);
        } catch (...) {
        }
    }
};

std::unique_ptr<DisplayStream> DisplayStream::create(Options const& options, Handler handler)
{
    if (!handler || options.width <= 0 || options.height <= 0 || options.outputWidth <= 0 ||
        options.outputHeight <= 0 || options.x < 0 || options.y < 0)
        return nullptr;
    auto state = std::make_shared<State>();
    state->options = options;
    state->handler = std::move(handler);
    state->connection = x11::Connection::open();
    if (!state->connection)
        return nullptr;
    xcb_screen_t const* screen = state->connection->screen();
    if (std::int64_t(options.x) + options.width > screen->width_in_pixels ||
        std::int64_t(options.y) + options.height > screen->height_in_pixels)
        return nullptr;
    try {
        state->makeRing();
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
    return std::unique_ptr<DisplayStream>(new DisplayStream(std::move(state)));
}

DisplayStream::DisplayStream(std::shared_ptr<State> state) : d(std::move(state)) {}

DisplayStream::~DisplayStream()
{
    stop();
    if (!d->thread.joinable())
        return;
    if (d->thread.get_id() == std::this_thread::get_id())
        d->thread.detach();
    else
        d->thread.join();
}

bool DisplayStream::start()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->started || d->stopping)
        return false;
    try {
        std::shared_ptr<State> state = d;
        // The thread owns the handler from now on and lets it go when it ends.
        d->thread = std::thread([state, deliver = std::move(d->handler)] { state->run(deliver); });
    } catch (std::system_error const&) {
        return false;
    }
    d->started = true;
    return true;
}

void DisplayStream::stop()
{
    Handler dropped;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
        // A stream that never ran still holds its handler, and whatever the handler holds.
        if (!d->started)
            dropped = std::move(d->handler);
    }
    d->wake.notify_all();
}

bool DisplayStream::usesSharedMemory() const
{
    return d->sharedMemory;
}

} // namespace platform::screen
