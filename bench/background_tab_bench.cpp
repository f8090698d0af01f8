// A plain timing program for the background selection tab on a real engine root, in one of two runs:
//
//     build/bench/vz_background_tab_bench thumbnails [files, default 200]
//     build/bench/vz_background_tab_bench import [megabytes, default 2048]
//
// "thumbnails": half pictures and half one-second movies in the background folder; the time from making the tab
// until every entry of the image page and then of the video page shows its thumbnail (the thumbnail cache empty),
// against `ffmpeg -i <file> -vf scale=130:80 -frames:v 1` of the same files one after another. Goal: at most 1.5 x.
//
// "import": a movie-named file of that size (a short clip with a sparse tail, so that making it writes almost
// nothing) imported through the tab's add button (MD5 of the content, then the copy into the user's folder, applied
// to the selected layer) against `md5sum` plus `cp --sparse=never` of the same file (the copy written out whole, as
// the import writes it). Goal: at most 1.3 x, and the interface thread never more than 100 ms without turning its
// event loop during the import.

#include "bench/elapsed.h"
#include "bench/run_until.h"
#include "bench/temporary_home.h"
#include "core/facade/backgrounds.h"
#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "tests/ui/facaded_root.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/base_button.h"
#include "ui/tools/virtual_background/background_selection_tab.h"
#include "ui/tools/virtual_background/backgrounds/i_list_item.h"
#include "ui/tools/virtual_background/backgrounds/item_thumbnail_presenter.h"
#include "ui/tools/virtual_background/backgrounds/list_item_view.h"
#include "ui/tools/virtual_background/backgrounds/list_view.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using bench::runUntil;

using ui::tools::virtual_background::BackgroundSelectionTab;
using ui::tools::virtual_background::backgrounds::ListView;

void runProcess(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1 failed: %2")
                                     .arg(program, QString::fromLocal8Bit(process.readAllStandardError()))
                                     .toStdString());
}

void writeClip(QString const& path, int index, QStringList const& format = {})
{
    QStringList arguments{"-v",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          QStringLiteral("testsrc2=size=320x180:rate=25:duration=1,hue=h=%1").arg(index * 7),
                          "-pix_fmt",
                          "yuv420p",
                          "-c:v",
                          "libx264"};
    arguments += format;
    arguments << path;
    runProcess(QStringLiteral("ffmpeg"), arguments);
}

bool allThumbnailsShown(ListView* view)
{
    if (!view || view->count() == 0)
        return false;
    for (int i = 0; i < view->count(); ++i) {
        auto const presenter = view->itemView(i)->presenter();
        if (!presenter || !presenter->item() || presenter->item()->thumbnail().isNull())
            return false;
    }
    return true;
}

struct Engine
{
    Engine()
    {
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
    }
    ~Engine()
    {
        root.reset();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
    }
    void start()
    {
        root = std::make_unique<test_support::FacadedRoot>();
        core::facade::Facades& facades = root->facades;
        int const live = facades.scenes().liveID();
        if (facades.layers().order(live).isEmpty() && facades.layers().addLayer(live) == 0)
            throw std::runtime_error("no layer");
        layer = facades.layers().order(live).front();
        facades.layers().selectLayer(layer);
        // Replacement by chroma key needs no matting engine, so the engine accepts the imported file.
        if (!facades.effects().setVirtualBackgroundUseChromaKey(layer, true).done())
            throw std::runtime_error("the layer refuses the chroma key");
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<test_support::FacadedRoot> root;
    int layer = 0;
};

int runThumbnails(int files)
{
    QString const folder = core::misc::backgroundsFolder();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("no background folder");
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        QString const path = i % 2 == 0 ? QStringLiteral("%1/Picture%2__p%2.png").arg(folder).arg(i)
                                        : QStringLiteral("%1/Movie%2__m%2.mp4").arg(folder).arg(i);
        if (i % 2 == 0) {
            QImage image(1280, 720, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
            QPainter painter(&image);
            painter.drawEllipse(QRect(100 + i, 100, 600, 400));
            painter.end();
            if (!image.save(path))
                throw std::runtime_error("cannot write a picture");
        } else {
            writeClip(path, i);
        }
        paths.append(path);
    }
    core::misc::removeFileOrDirectory(core::misc::backgroundThumbnailsCacheFolder());

    Engine engine;
    engine.start();
    QElapsedTimer clock;
    clock.start();
    BackgroundSelectionTab tab(nullptr, &engine.root->facades, {false, false, true});
    tab.resize(300, 800);
    tab.show();
    auto* const images = tab.findChild<ListView*>(QStringLiteral("backgroundSelectionImageView"));
    auto* const videos = tab.findChild<ListView*>(QStringLiteral("backgroundSelectionVideoView"));
    auto* const videoPage = tab.findChild<ui::controls::BaseButton*>(QStringLiteral("backgroundSelectionVideos"));
    if (!images || !videos || !videoPage)
        throw std::runtime_error("the tab's parts are missing");
    if (!runUntil([&] { return images->count() >= files / 2 + 2 && allThumbnailsShown(images); }, 600000))
        throw std::runtime_error("the image page did not get its thumbnails");
    emit videoPage->clicked(Qt::NoModifier);
    if (!runUntil([&] { return videos->count() == files / 2 && allThumbnailsShown(videos); }, 600000))
        throw std::runtime_error("the video page did not get its thumbnails");
    double const tabMs = bench::msSince(clock);

    QTemporaryDir out;
    clock.restart();
    for (int i = 0; i < paths.size(); ++i)
        runProcess(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", paths.at(i), "-vf", "scale=130:80",
                                              "-frames:v", "1", out.filePath(QStringLiteral("%1.png").arg(i))});
    double const ffmpegMs = bench::msSince(clock);

    std::printf("thumbnails of %d backgrounds (%d pictures, %d movies)\n", files, (files + 1) / 2, files / 2);
    std::printf("  selection tab until every thumbnail shows: %9.1f ms\n", tabMs);
    std::printf("  ffmpeg scale=130:80, one file after another: %7.1f ms\n", ffmpegMs);
    std::printf("  ratio: %.2f x (goal: at most 1.5 x)\n", tabMs / ffmpegMs);
    return 0;
}

int runImport(qint64 megabytes)
{
    QTemporaryDir work;
    if (!work.isValid())
        throw std::runtime_error("no work folder");
    QString const source = work.filePath(QStringLiteral("Large Movie.ts"));
    writeClip(source, 0, {"-f", "mpegts"});
    runProcess(QStringLiteral("truncate"), {"-s", QStringLiteral("%1M").arg(megabytes), source});

    QElapsedTimer clock;
    clock.start();
    runProcess(QStringLiteral("md5sum"), {source});
    // Written out whole, as the import writes it (and as any real movie is): cp would otherwise only make holes.
    runProcess(QStringLiteral("cp"), {"--sparse=never", source, work.filePath(QStringLiteral("copy.ts"))});
    double const baselineMs = bench::msSince(clock);
    QFile::remove(work.filePath(QStringLiteral("copy.ts")));

    Engine engine;
    engine.start();
    core::facade::Facades& facades = engine.root->facades;
    BackgroundSelectionTab tab(nullptr, &facades, {});
    tab.setPrompts({[source] { return QStringList{source}; },
                    [](QString const&, QString const& message) {
                        std::fprintf(stderr, "skipped: %s\n", message.toLocal8Bit().constData());
                    }});
    tab.show();
    auto* const add = tab.findChild<ui::controls::BaseButton*>(QStringLiteral("backgroundSelectionAdd"));
    if (!add)
        throw std::runtime_error("no add button");
    runUntil([] { return true; });
    bool picked = false;
    QObject::connect(&tab, &BackgroundSelectionTab::backgroundPicked, [&picked] { picked = true; });

    // The longest time between two turns of the event loop while the import runs.
    QElapsedTimer sinceTurn;
    double longestStallMs = 0;
    QTimer turns;
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longestStallMs = std::max(longestStallMs, bench::msSince(sinceTurn));
        sinceTurn.restart();
    });
    clock.restart();
    sinceTurn.start();
    turns.start();
    emit add->clicked(Qt::NoModifier);
    if (!runUntil([&] { return picked; }, 600000))
        throw std::runtime_error("the import was not applied");
    double const tabMs = bench::msSince(clock);
    turns.stop();
    QString const applied = facades.effects().virtualBackground(engine.layer).backgroundPath;
    if (QFileInfo(applied).size() != QFileInfo(source).size())
        throw std::runtime_error("the stored copy is not whole");

    std::printf("import of a %lld MB movie\n", static_cast<long long>(megabytes));
    std::printf("  selection tab (hash, copy, apply):  %9.1f ms\n", tabMs);
    std::printf("  md5sum + cp:                        %9.1f ms\n", baselineMs);
    std::printf("  ratio: %.2f x (goal: at most 1.3 x)\n", tabMs / baselineMs);
    std::printf("  longest stall of the interface thread: %.1f ms (goal: under 100 ms)\n", longestStallMs);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!bench::useTemporaryHome(home))
        return 1;
    QApplication application(argc, argv);
    try {
        QString const mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("thumbnails");
        if (mode == QLatin1String("thumbnails"))
            return runThumbnails(argc > 2 ? std::max(2, std::atoi(argv[2])) : 200);
        if (mode == QLatin1String("import"))
            return runImport(argc > 2 ? std::max(1, std::atoi(argv[2])) : 2048);
        std::fprintf(stderr, "usage: vz_background_tab_bench thumbnails [files] | import [megabytes]\n");
        return 2;
    } catch (std::exception const& error) {
        std::fprintf(stderr, "vz_background_tab_bench: %s\n", error.what());
        return 1;
    }
}
