// A global hot key's latency against the same kind of key sent to a focused Qt window: each sample starts
// `xdotool key` and times until the key arrives, for the global hot key of "show_hide_video_overlay"
// (Ctrl+Shift+O, grabbed on the root window) with a window of another X client focused, and for Ctrl+Shift+K to the
// program's own focused window (its keyPressEvent). Both include xdotool's start, so the difference between the
// two columns is what the root grab and the shortcut manager's dispatch add. The cases alternate in blocks of 20
// so that both see the same machine load. Figures: p50 and p99 in milliseconds, and samples that never arrived.
//
//     xvfb-run -a build/bench/vz_hotkeys_bench [samples per case, default 200]

#include "bench/hotkey_sampling.h"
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

using bench::Case;
using bench::OtherClient;
using bench::runEventsUntil;
using bench::sample;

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
