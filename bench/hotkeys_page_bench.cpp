// A global hot key's latency with the settings' Hotkeys page on the screen against the same page hidden, in one
// run: each sample starts `xdotool key` for the global hot key of "show_hide_video_overlay" (Ctrl+Shift+O, grabbed
// on the root window) with a window of another X client focused, and times until the shortcut's triggered(). The
// page's 34 key-sequence fields are callbacks of the keyboard layer, so each caught key reaches them too; the cases
// alternate in blocks of 20 so that both see the same machine load. Figures: p50 and p99 in milliseconds, and
// samples that never arrived.
//
//     xvfb-run -a build/bench/vz_hotkeys_page_bench [samples per case, default 200]

#include "bench/hotkey_sampling.h"
#include "bench/percentile.h"
#include "bench/temporary_home.h"

#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/settings/hotkeys/bottom_hotkey_page_panel.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/hotkeys_view.h"
#include "ui/shortcuts/shortcut.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

int run(int argc, char** argv)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        throw std::runtime_error("needs an X display: run it under xvfb-run");
    int const samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    ui::common::initSvgIconRendererChacher();
    auto application = std::make_unique<ui::Application>();
    using namespace ui::shortcuts;
    AppShortcutManager manager;
    manager.resetAllShortcuts();
    manager.setGlobal(show_hide_video_overlay, true);
    if (manager.errorStateOf(show_hide_video_overlay) != NoError)
        throw std::runtime_error("Ctrl+Shift+O could not be grabbed");

    QElapsedTimer clock;
    bool arrived = false;
    double arrivedMs = 0;
    double startedMs = 0;
    Shortcut overlay(&manager, show_hide_video_overlay, 0);
    QObject::connect(&overlay, &Shortcut::triggered, [&] {
        arrivedMs = double(clock.nsecsElapsed()) / 1e6 - startedMs;
        arrived = true;
    });

    {
        ui::settings::tab_bar::View frame(true);
        auto* const page = new ui::settings::view::Hotkeys(frame.header(), manager, nullptr);
        frame.setWidget(page);
        frame.setBottomWidget(new ui::settings::view::hotkeys::BottomHotkeyPagePanel(manager));
        frame.resize(520, 900);
        bench::OtherClient other;

        bench::Case shown{"Hotkeys page shown", "ctrl+shift+o", {}, 0};
        bench::Case hidden{"Hotkeys page hidden", "ctrl+shift+o", {}, 0};
        clock.start();
        int const block = 20;
        while (int(shown.latencies.size()) + shown.missed < samples ||
               int(hidden.latencies.size()) + hidden.missed < samples) {
            for (bool isShown : {true, false}) {
                bench::Case& c = isShown ? shown : hidden;
                frame.setVisible(isShown);
                bench::runEventsUntil([&] { return frame.isVisible() == isShown; }, 2000);
                bench::runEventsUntil([] { return false; }, 100);
                other.focus();
                for (int i = 0; i < block && int(c.latencies.size()) + c.missed < samples; ++i) {
                    startedMs = double(clock.nsecsElapsed()) / 1e6;
                    bench::sample(c, arrived, arrivedMs);
                }
            }
        }

        std::printf("%-40s %10s %10s %8s\n", "case", "p50 ms", "p99 ms", "missed");
        for (bench::Case const* c : {&shown, &hidden})
            std::printf("%-40s %10.2f %10.2f %8d\n", c->name, bench::percentile(c->latencies, 0.5),
                        bench::percentile(c->latencies, 0.99), c->missed);
        std::printf("%-40s %10.2f %10.2f\n", "difference (shown - hidden)",
                    bench::percentile(shown.latencies, 0.5) - bench::percentile(hidden.latencies, 0.5),
                    bench::percentile(shown.latencies, 0.99) - bench::percentile(hidden.latencies, 0.99));
        if (shown.missed + hidden.missed != 0)
            return 1;
    }
    application.reset();
    ui::common::deinitSvgIconRendererChacher();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithTemporaryHome<QApplication>(argc, argv, "vz_hotkeys_page_bench", run);
}
