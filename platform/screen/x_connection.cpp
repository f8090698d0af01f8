#include "platform/screen/x_connection.h"

#include "platform/machine/x_connect.h"

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <mutex>

namespace platform::screen::x11 {

namespace {

std::mutex sharedMutex;
std::shared_ptr<Connection> sharedConnection;

} // namespace

std::shared_ptr<Connection> Connection::shared()
{
    std::lock_guard<std::mutex> lock(sharedMutex);
    if (sharedConnection && !sharedConnection->isBroken()) {
        // Nothing selects events here; what arrives is the odd error of a request sent without a check. Dropping
        // them keeps the queue from growing for the life of the process.
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(sharedConnection->get()))
            std::free(event);
        return sharedConnection;
    }
    sharedConnection = open();
    return sharedConnection;
}

std::shared_ptr<Connection> Connection::open(char const* displayName)
{
    int screenNumber = 0;
    xcb_connection_t* const connection = machine::connectToXServer(displayName, &screenNumber);
    if (!connection)
        return {};
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {};
    }
    xcb_screen_t* screen = nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it)) {
        if (i == screenNumber) {
            screen = it.data;
            break;
        }
    }
    if (!screen) {
        xcb_disconnect(connection);
        return {};
    }
    std::shared_ptr<Connection> result(new Connection(connection, screen));
    result->queryExtensions();
    return result;
}

Connection::Connection(xcb_connection_t* connection, xcb_screen_t* screen) : m_connection(connection), m_screen(screen)
{}

Connection::~Connection()
{
    // The kept segment is detached while the connection is still open.
    m_keptSegment.reset();
    xcb_disconnect(m_connection);
}

SharedSegment::~SharedSegment()
{
    if (segment)
        xcb_shm_detach(connection, segment);
    if (address)
        shmdt(address);
    if (id >= 0)
        shmctl(id, IPC_RMID, nullptr);
}

std::unique_ptr<SharedSegment> Connection::takeSegment(std::size_t size) const
{
    std::unique_ptr<SharedSegment> kept;
    {
        std::lock_guard<std::mutex> lock(m_segmentMutex);
        kept = std::move(m_keptSegment);
    }
    // A segment much larger than the read would keep memory that no read of this size needs: it goes, and the
    // caller makes one that fits. Detaching it talks to the server, so it happens outside the lock.
    if (kept && (kept->size < size || kept->size / 4 > size))
        kept.reset();
    return kept;
}

void Connection::keepSegment(std::unique_ptr<SharedSegment> segment) const
{
    {
        std::lock_guard<std::mutex> lock(m_segmentMutex);
        std::swap(segment, m_keptSegment);
    }
    // The one kept before, if any, is detached here, outside the lock.
}

bool Connection::isBroken() const
{
    return xcb_connection_has_error(m_connection) != 0;
}

void Connection::queryExtensions()
{
    // Ask for every extension at once and wait for the answers afterwards: one round trip instead of four.
    xcb_prefetch_extension_data(m_connection, &xcb_shm_id);
    xcb_prefetch_extension_data(m_connection, &xcb_xfixes_id);
    xcb_prefetch_extension_data(m_connection, &xcb_composite_id);
    xcb_prefetch_extension_data(m_connection, &xcb_randr_id);
    auto present = [this](xcb_extension_t* extension) {
        xcb_query_extension_reply_t const* data = xcb_get_extension_data(m_connection, extension);
        return data && data->present;
    };
    bool const shm = present(&xcb_shm_id);
    bool const xfixes = present(&xcb_xfixes_id);
    bool const composite = present(&xcb_composite_id);
    bool const randr = present(&xcb_randr_id);

    xcb_shm_query_version_cookie_t shmCookie{};
    xcb_xfixes_query_version_cookie_t xfixesCookie{};
    xcb_composite_query_version_cookie_t compositeCookie{};
    xcb_randr_query_version_cookie_t randrCookie{};
    if (shm)
        shmCookie = xcb_shm_query_version(m_connection);
    // XFixes answers nothing else before the client has told it which version it speaks.
    if (xfixes)
        xfixesCookie = xcb_xfixes_query_version(m_connection, 4, 0);
    if (composite)
        compositeCookie = xcb_composite_query_version(m_connection, 0, 4);
    if (randr)
        randrCookie = xcb_randr_query_version(m_connection, 1, 5);

    if (shm) {
        Reply<xcb_shm_query_version_reply_t> reply(xcb_shm_query_version_reply(m_connection, shmCookie, nullptr));
        m_hasShm = bool(reply);
    }
    if (xfixes) {
        Reply<xcb_xfixes_query_version_reply_t> reply(
            xcb_xfixes_query_version_reply(m_connection, xfixesCookie, nullptr));
        m_hasXFixes = reply && reply->major_version >= 1;
    }
    if (composite) {
        Reply<xcb_composite_query_version_reply_t> reply(
            xcb_composite_query_version_reply(m_connection, compositeCookie, nullptr));
        m_hasComposite = reply && (reply->major_version > 0 || reply->minor_version >= 2);
    }
    if (randr) {
        Reply<xcb_randr_query_version_reply_t> reply(xcb_randr_query_version_reply(m_connection, randrCookie, nullptr));
        m_hasMonitors = reply && (reply->major_version > 1 || (reply->major_version == 1 && reply->minor_version >= 5));
    }
}

bool Connection::pixelLayout(std::uint8_t depth, xcb_visualid_t visual, PixelLayout* layout) const
{
    xcb_setup_t const* setup = xcb_get_setup(m_connection);
    bool formatFound = false;
    for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == depth) {
            layout->bitsPerPixel = it.data->bits_per_pixel;
            layout->scanlinePad = it.data->scanline_pad;
            formatFound = true;
            break;
        }
    }
    if (!formatFound)
        return false;

    xcb_visualtype_t const* chosen = nullptr;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(m_screen); d.rem && !chosen; xcb_depth_next(&d)) {
        if (d.data->depth != depth)
            continue;
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            bool const trueColor =
                v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR || v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
            if ((visual != 0 && v.data->visual_id == visual) || (visual == 0 && trueColor)) {
                chosen = v.data;
                break;
            }
        }
    }
    if (!chosen || !(chosen->_class == XCB_VISUAL_CLASS_TRUE_COLOR || chosen->_class == XCB_VISUAL_CLASS_DIRECT_COLOR))
        return false;
    layout->redMask = chosen->red_mask;
    layout->greenMask = chosen->green_mask;
    layout->blueMask = chosen->blue_mask;
    return true;
}

bool Connection::isImageLittleEndian() const
{
    return xcb_get_setup(m_connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
}

} // namespace platform::screen::x11
