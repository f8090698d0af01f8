#pragma once

// What the hot-key timing programs share: a window of another X client that takes the keyboard focus away from
// the program, and one sample of a key's latency, from the start of `xdotool key` until the receiver says the key
// arrived (and xdotool ended).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

namespace bench {

// A window of another client, to take the focus away from the program.
class OtherClient
{
public:
    OtherClient()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            throw std::runtime_error("no X connection of its own");
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 400, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    // Its own window, or any other; from here, as Qt's own request carries an older time that the server ignores.
    void focus(xcb_window_t window = 0)
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window ? window : m_window, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
};

inline bool runEventsUntil(std::function<bool()> const& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Case
{
    char const* name;
    char const* keys;
    std::vector<double> latencies;
    int missed = 0;
};

// One sample: xdotool started, until the key arrived (`arrived` set by the receiver) and xdotool ended.
inline void sample(Case& c, bool& arrived, double& arrivedMs)
{
    arrived = false;
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(c.keys)});
    bool const ok = runEventsUntil([&] { return arrived && xdotool.state() == QProcess::NotRunning; }, 2000);
    if (!ok || !arrived) {
        ++c.missed;
        xdotool.kill();
        xdotool.waitForFinished(1000);
        return;
    }
    c.latencies.push_back(arrivedMs);
}

} // namespace bench
