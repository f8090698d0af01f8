#include "ui/platform/event/native_mouse_event_tracker.h"

#include "platform/machine/x_connect.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <xcb/xcb.h>

#include <cstring>

namespace ui::platform::event {

namespace {

// XInput 2 event types (XI2.h), as Qt's xcb platform receives the pointer through them.
int const xiButtonPress = 4;
int const xiButtonRelease = 5;
int const xiMotion = 6;

enum class MouseEvent
{
    none,
    moved,
    pressed,
    released,
};

// The major opcode of the XInput extension on the display; the same for every client of the server, so a
// connection of our own asks for it once. -1 when there is no display or no extension.
int xinputOpcode()
{
    static int const opcode = [] {
        int result = -1;
        xcb_connection_t* const connection = ::platform::machine::connectToXServer(nullptr, nullptr);
        if (xcb_connection_has_error(connection) == 0) {
            char const name[] = "XInputExtension";
            xcb_query_extension_reply_t* const reply = xcb_query_extension_reply(
                connection, xcb_query_extension(connection, std::strlen(name), name), nullptr);
            if (reply && reply->present)
                result = reply->major_opcode;
            free(reply);
        }
        xcb_disconnect(connection);
        return result;
    }();
    return opcode;
}

MouseEvent classify(xcb_generic_event_t const* event)
{
    switch (event->response_type & ~0x80) {
    case XCB_MOTION_NOTIFY:
        return MouseEvent::moved;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        // Buttons 4 to 7 are the wheel's steps, which are no presses.
        auto const* const button = reinterpret_cast<xcb_button_press_event_t const*>(event);
        if (button->detail >= 4 && button->detail <= 7)
            return MouseEvent::none;
        return (event->response_type & ~0x80) == XCB_BUTTON_PRESS ? MouseEvent::pressed : MouseEvent::released;
    }
    case XCB_GE_GENERIC: {
        auto const* const generic = reinterpret_cast<xcb_ge_generic_event_t const*>(event);
        if (generic->extension != xinputOpcode())
            return MouseEvent::none;
        if (generic->event_type == xiMotion)
            return MouseEvent::moved;
        if (generic->event_type != xiButtonPress && generic->event_type != xiButtonRelease)
            return MouseEvent::none;
        // The XI2 device event: after the generic head, the 16-bit device id and the 32-bit time comes the detail (the
        // button).
        uint32_t detail = 0;
        std::memcpy(&detail, reinterpret_cast<char const*>(generic) + 16, sizeof detail);
        if (detail >= 4 && detail <= 7)
            return MouseEvent::none;
        return generic->event_type == xiButtonPress ? MouseEvent::pressed : MouseEvent::released;
    }
    default:
        return MouseEvent::none;
    }
}

} // namespace

class NativeMouseEventTracker::Impl : public QAbstractNativeEventFilter
{
public:
    explicit Impl(NativeMouseEventTracker* tracker) : tracker(tracker) {}

    bool nativeEventFilter(QByteArray const& eventType, void* message, long*) override
    {
        if (eventType != "xcb_generic_event_t" || !message)
            return false;
        switch (classify(static_cast<xcb_generic_event_t const*>(message))) {
        case MouseEvent::moved:
            emit tracker->mouseMoved();
            break;
        case MouseEvent::pressed:
            emit tracker->mousePressed();
            break;
        case MouseEvent::released:
            emit tracker->mouseReleased();
            break;
        case MouseEvent::none:
            break;
        }
        return false;
    }

    NativeMouseEventTracker* const tracker;
    bool tracking = false;
};

NativeMouseEventTracker::NativeMouseEventTracker() : d(std::make_unique<Impl>(this)) {}

NativeMouseEventTracker::~NativeMouseEventTracker()
{
    setTracking(false);
}

void NativeMouseEventTracker::setTracking(bool tracking)
{
    if (tracking == d->tracking)
        return;
    QCoreApplication* const application = QCoreApplication::instance();
    if (!application)
        return;
    d->tracking = tracking;
    if (tracking)
        application->installNativeEventFilter(d.get());
    else
        application->removeNativeEventFilter(d.get());
}

bool NativeMouseEventTracker::isTracking() const
{
    return d->tracking;
}

} // namespace ui::platform::event

#include "moc_native_mouse_event_tracker.cpp"
