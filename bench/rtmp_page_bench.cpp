// A plain timing program for the RTMP settings page against its baseline in the same run: the page's list of 200
// custom servers bringing every row up to date after one change of the stored list (each row is handed the stored
// entry of its place again), against a QListWidget refilled with the same 200 names and the same icon after the
// same change.
//
//     build/bench/vz_rtmp_page_bench [rounds]
//
// Each round renames one server through the settings facade. Measured for the page: from the stored list's change
// signal until every row shows its server again and the layout and a paint of the window have run.
// Measured for the baseline: the same from the same signal, the list widget cleared, filled with 200 items, laid out
// and painted. The store's own write is the same for both and left out. Also printed: how long the page takes to be
// built with its 200 rows and shown. Offscreen platform unless a display is set. Default: 100 rounds.

#include "bench/elapsed.h"
#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "core/facade/rtmp_servers.h"
#include "core/facade/settings.h"
#include "tests/ui/facaded_root.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/rtmp/rtmp_bottom_panel.h"
#include "ui/settings/view/rtmp/rtmp_list_page.h"
#include "ui/settings/view/rtmp_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

int const kServers = 200;

// Runs what the change left for the event loop (queued calls, deletions, layout) and paints the window at once.
void settle(QWidget& window)
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    window.repaint();
}

QList<core::facade::RtmpServer> servers()
{
    QList<core::facade::RtmpServer> list;
    for (int i = 0; i < kServers; ++i)
        list.append({QStringLiteral("uid-%1").arg(i), QStringLiteral("Server %1").arg(i),
                     QStringLiteral("rtmp://live%1.example/app").arg(i), QStringLiteral("key-%1").arg(i), false,
                     QString(), QString()});
    return list;
}

// Renames one server: one change of the stored list.
void renameOne(core::facade::RtmpServers& store, int round)
{
    QList<core::facade::RtmpServer> list = store.servers();
    list[round % kServers].name = QStringLiteral("Renamed %1").arg(round);
    if (!store.setServers(list))
        throw std::runtime_error("the server list was not stored");
}

struct Figures
{
    double median;
    double p90;
};

Figures figures(std::vector<double> const& times)
{
    return {bench::percentile(times, 0.5), bench::percentile(times, 0.9)};
}

int run(int rounds)
{
    ui::common::initSvgIconRendererChacher();
    auto application = std::make_unique<ui::Application>();
    auto root = std::make_unique<test_support::FacadedRoot>();
    core::facade::RtmpServers& store = root->facades.settings().rtmpServers();
    if (!store.setServers(servers()))
        throw std::runtime_error("the server list was not stored");

    std::vector<double> page;
    std::vector<double> baseline;
    double built = 0;
    {
        QElapsedTimer clock;
        // Connected before the page is made, so the clock starts before the page hears of the change.
        auto const started =
            QObject::connect(&store, &core::facade::RtmpServers::serversChanged, [&] { clock.start(); });
        QElapsedTimer build;
        build.start();
        ui::settings::tab_bar::View frame(false);
        auto* const panel = new ui::settings::view::rtmp::BottomPanel;
        auto* const view = new ui::settings::view::Rtmp(frame.header(), panel, &root->facades.settings());
        frame.setWidget(view);
        frame.setBottomWidget(panel);
        frame.resize(460, 720);
        frame.show();
        settle(frame);
        built = bench::msSince(build);
        auto* const list = frame.findChild<ui::settings::view::rtmp::SettingsPage*>();
        for (int round = 0; round < rounds; ++round) {
            renameOne(store, round);
            settle(frame);
            page.push_back(bench::msSince(clock));
            if (list->rowCount() != kServers)
                throw std::runtime_error("the page does not show every server");
        }
        QObject::disconnect(started);
    }
    {
        QElapsedTimer clock;
        QListWidget widget;
        widget.resize(460, 720);
        QIcon const icon(QPixmap(24, 24));
        auto fill = [&] {
            widget.clear();
            for (core::facade::RtmpServer const& server : store.servers())
                widget.addItem(new QListWidgetItem(icon, server.name));
        };
        fill();
        widget.show();
        settle(widget);
        auto const refill = QObject::connect(&store, &core::facade::RtmpServers::serversChanged, [&] {
            clock.start();
            fill();
        });
        for (int round = 0; round < rounds; ++round) {
            renameOne(store, round);
            settle(widget);
            baseline.push_back(bench::msSince(clock));
        }
        QObject::disconnect(refill);
    }
    root.reset();
    application.reset();
    ui::common::deinitSvgIconRendererChacher();

    Figures const ours = figures(page);
    Figures const peer = figures(baseline);
    double const ratio = ours.median / peer.median;
    std::printf("rebuild after one change of %d servers, %d rounds (ms)\n", kServers, rounds);
    std::printf("%-34s %10s %10s\n", "", "median", "p90");
    std::printf("%-34s %10.3f %10.3f\n", "RTMP page (every row brought up)", ours.median, ours.p90);
    std::printf("%-34s %10.3f %10.3f\n", "QListWidget refilled", peer.median, peer.p90);
    std::printf("page built with its %d rows and shown: %.1f ms\n", kServers, built);
    std::printf("ratio of the medians: %.2f (goal: at most 3.00, %s)\n", ratio, ratio <= 3.0 ? "met" : "missed");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithTemporaryHome<QApplication>(argc, argv, "vz_rtmp_page_bench", [](int argc, char** argv) {
        int const rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
        int const code = run(rounds);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return code;
    });
}
