// A global hot key's latency against the same kind of key sent to a focused Qt window: each sample starts
// `xdotool key` and times until the key arrives, for the global hot key of "show_hide_video_overlay"
// (Ctrl+Shift+O, grabbed on the root window) with a window of another X client focused, and for Ctrl+Shift+K to the
// program's own focused window (its keyPressEvent). Both include xdotool's start, so the difference between the
// two columns is what the root grab and the shortcut manager's dispatch add. The cases alternate in blocks of 20
// so that both see the same machine load. Figures: p50 and p99 in milliseconds, and samples that never arrived.
//
//     xvfb-run -a build/bench/vz_hotkeys_bench [samples per case, default 200]

#include "bench/percentile.h"
#include "bench/temporary_home.h"

#include "ui/shortcuts/shortcut.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

class KeyWindow : public QWindow
{
public:
    std::function<void()> onKey;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_K && onKey)
            onKey();
    }
};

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

bool runEventsUntil(std::function<bool()> const& done, int timeoutMs)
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
void sample(Case& c, bool& arrived, double& arrivedMs)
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

int run(int argc, char** argv)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        throw std::runtime_error("needs an X display: run it under xvfb-run");
    int const samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    using namespace ui::shortcuts;
    AppShortcutManager shortcuts;
    AppShortcutManager* manager = &shortcuts;
    manager->resetAllShortcuts();
    manager->setGlobal(show_hide_video_overlay, true);
    if (manager->errorStateOf(show_hide_video_overlay) != NoError)
        throw std::runtime_error("Ctrl+Shift+O could not be grabbed");

    QElapsedTimer clock;
    bool arrived = false;
    double arrivedMs = 0;
    double startedMs = 0;
    auto record = [&] {
        arrivedMs = double(clock.nsecsElapsed()) / 1e6 - startedMs;
        arrived = true;
    };

    Shortcut overlay(manager, show_hide_video_overlay, 0);
    QObject::connect(&overlay, &Shortcut::triggered, record);
    KeyWindow window;
    window.onKey = record;
    window.resize(200, 200);
    window.show();
    OtherClient other;

    Case global{"global hot key, other client focused", "ctrl+shift+o", {}, 0};
    Case local{"key to the focused Qt window", "ctrl+shift+k", {}, 0};
    clock.start();
    int const block = 20;
    while (int(global.latencies.size()) + global.missed < samples ||
           int(local.latencies.size()) + local.missed < samples) {
        for (bool isGlobal : {true, false}) {
            Case& c = isGlobal ? global : local;
            if (isGlobal) {
                other.focus();
                runEventsUntil([&] { return !window.isActive(); }, 2000);
            } else {
                other.focus(static_cast<xcb_window_t>(window.winId()));
                if (!runEventsUntil([&] { return window.isActive(); }, 2000))
                    throw std::runtime_error("the window did not get the focus");
            }
            for (int i = 0; i < block && int(c.latencies.size()) + c.missed < samples; ++i) {
                startedMs = double(clock.nsecsElapsed()) / 1e6;
                sample(c, arrived, arrivedMs);
            }
        }
    }

    std::printf("%-40s %10s %10s %8s\n", "case", "p50 ms", "p99 ms", "missed");
    for (Case const* c : {&global, &local})
        std::printf("%-40s %10.2f %10.2f %8d\n", c->name, bench::percentile(c->latencies, 0.5),
                    bench::percentile(c->latencies, 0.99), c->missed);
    std::printf("%-40s %10.2f %10.2f\n", "difference (global - window)",
                bench::percentile(global.latencies, 0.5) - bench::percentile(local.latencies, 0.5),
                bench::percentile(global.latencies, 0.99) - bench::percentile(local.latencies, 0.99));
    return global.missed + local.missed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithTemporaryHome<QGuiApplication>(argc, argv, "vz_hotkeys_bench", run);
}
