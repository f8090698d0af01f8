#pragma once

// The desktop under the drawing on a test's own X display: the display name of each of its screens, and a window
// of the test's own X client over a whole screen, in one colour, that counts the button presses it gets.

#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace drawing_test {

inline QString displayOf(int screen)
{
    QString name = qEnvironmentVariable("DISPLAY");
    int const dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > name.indexOf(QLatin1Char(':')))
        name.truncate(dot);
    return name + QLatin1Char('.') + QString::number(screen);
}

// The root of the screen the connection was opened for.
inline xcb_screen_t* screenOf(xcb_connection_t* c, int number)
{
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && roots.rem > 1; ++i)
        xcb_screen_next(&roots);
    return roots.data;
}

// A window of the test's own X client over one screen, under the drawing: it counts the button presses it gets.
class DesktopWindow
{
public:
    DesktopWindow(int screenNumber, std::uint32_t color)
    {
        int number = 0;
        c = xcb_connect(displayOf(screenNumber).toUtf8().constData(), &number);
        xcb_screen_t* const screen = screenOf(c, number);
        id = xcb_generate_id(c);
        std::uint32_t const values[] = {color, XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_map_window(c, id);
        xcb_aux_sync();
    }
    ~DesktopWindow() { xcb_disconnect(c); }

    int presses()
    {
        while (xcb_generic_event_t* const event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS)
                ++count;
            free(event);
        }
        return count;
    }

private:
    void xcb_aux_sync() { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    xcb_connection_t* c = nullptr;
    xcb_window_t id = 0;
    int count = 0;
};

} // namespace drawing_test
