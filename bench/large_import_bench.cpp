// A plain timing program: the largest project the package reader lets through, 200 scenes of 200 layers, put into a
// real engine root while its video thread composes the live picture at the engine's frame rate and every scene's
// thumbnail five times a second (each frame under the boxes lock for reading, each change of the scenes on the UI
// thread under it for writing). "build" makes the scenes and their empty layers through the collection; "import"
// writes the project as a package (each layer showing a small picture) and imports it as the program does. Prints
// the time, the slowest scene, the frames the video thread delivered meanwhile and its longest gap between two
// frames, the longest the UI thread went without handling an event, the size of the settings file, and then, with
// all the scenes there, how long the UI thread waits for the boxes lock for writing.
//
//     build/bench/vz_large_import_bench [build|import, default build] [scenes, default 200] [layers, default 200]

#include "bench/temporary_home.h"
#include "libcore/data/export/export_manager.h"
#include "libcore/data/import/deserializer.h"
#include "libcore/data/import/import_manager.h"
#include "libcore/info/records.h"
#include "libcore/misc/read_write_lockers.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/box.h"
#include "libcore/video/box/collection.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/source/info/image_info.h"
#include "tests/support/engine_root.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

namespace info = core::info;
namespace src = core::video::source::info;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration elapsed)
{
    return std::chrono::duration<double>(elapsed).count();
}

std::int64_t nowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// Every scene its layers in a grid, each layer showing one of a few small pictures.
info::ProjectInfo makeProject(QStringList const& pictures, int scenes, int layers)
{
    info::ProjectInfo project;
    project.hasMicrophones = false;
    project.hasAudioPlaylist = false;
    int const side = int(std::ceil(std::sqrt(double(layers))));
    for (int scene = 0; scene < scenes; ++scene) {
        info::PresetInfo preset;
        preset.index = scene;
        preset.name = QStringLiteral("Scene %1").arg(scene + 1);
        preset.pipMode = core::video::pip::FreePip;
        for (int k = 0; k < layers; ++k) {
            info::LayerInfo layer;
            layer.index = k;
            layer.geometry = QRectF(double(k % side) / side, double(k / side) / side, 1.0 / side, 1.0 / side);
            layer.opacity = 100;
            layer.sources.push_back(
                {QSharedPointer<src::ImageInfo>::create(pictures[(scene + k) % pictures.size()]), false, {}, {}});
            preset.layers.push_back(std::move(layer));
        }
        project.presets.emplace(scene, std::move(preset));
    }
    return project;
}

void exportOnce(info::ProjectInfo const& project, QString const& package)
{
    core::data::ExportManager manager;
    core::data::ExportOptions options;
    options.includeImageFiles = options.includeMovieFiles = false;
    auto const task = manager.exportProject(project, package, options);
    task->wait();
    QCoreApplication::processEvents();
    if (task->state() != core::data::ExportTask::State::Succeeded)
        throw std::runtime_error("the export failed");
}

// The video thread's frames as they come: their count and the longest gap between two of them.
struct FrameWatch
{
    std::atomic<int> frames{0};
    std::atomic<std::int64_t> last{0};
    std::atomic<std::int64_t> longestGap{0};

    void onFrame()
    {
        std::int64_t const now = nowMicroseconds();
        std::int64_t const previous = last.exchange(now);
        if (previous != 0 && now - previous > longestGap.load())
            longestGap.store(now - previous);
        frames.fetch_add(1);
    }
    void restart()
    {
        frames.store(0);
        last.store(0);
        longestGap.store(0);
    }
};

int run(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool const import = argc > 1 && std::strcmp(argv[1], "import") == 0;
    int const scenes = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 200) : 200;
    int const layers = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 200) : 200;
    QTemporaryDir work;
    if (!work.isValid())
        throw std::runtime_error("no temporary work folder");

    QString const package = work.filePath(QStringLiteral("largest.vzpro"));
    if (import) {
        QStringList pictures;
        for (int k = 0; k < 4; ++k) {
            QImage picture(64, 36, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(90 * k, 200, 220));
            QString const path = work.filePath(QStringLiteral("picture_%1.png").arg(k));
            if (!picture.save(path))
                throw std::runtime_error("a picture could not be written");
            pictures << path;
        }
        auto const exportStart = Clock::now();
        exportOnce(makeProject(pictures, scenes, layers), package);
        std::printf("project: %d scenes of %d layers, written in %.1f s\n", scenes, layers,
                    seconds(Clock::now() - exportStart));
    }

    test_support::Root engine;
    auto* const collection = engine.video()->boxCollection();
    if (!collection)
        throw std::runtime_error("the engine has no scene collection");
    FrameWatch watch;
    QObject::connect(
        collection, &core::video::box::ICollection::liveFrameRendered, collection, [&watch] { watch.onFrame(); },
        Qt::DirectConnection);
    // The engine renders from its start; wait for its first frames.
    auto const upTo = Clock::now() + std::chrono::seconds(30);
    while (watch.frames.load() < 5 && Clock::now() < upTo)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("engine up, rendering at %u fps\n", engine.video()->fps());

    // Each scene as it is made, so that a run cut short still shows how far it got.
    auto const start = Clock::now();
    auto lastScene = start;
    double slowestScene = 0;
    int made = 0;
    QObject::connect(collection, &core::video::box::ICollection::newBoxCreated, collection, [&](int, std::size_t) {
        auto const now = Clock::now();
        slowestScene = std::max(slowestScene, seconds(now - lastScene));
        lastScene = now;
        if (++made % 20 == 0)
            std::printf("  %d scenes made after %.1f s\n", made, seconds(now - start));
    });

    // A timer on the UI thread, as the window's drawing and input are: the longest it waited between two of its
    // ticks is the longest the UI thread was held.
    std::int64_t lastTick = nowMicroseconds();
    std::int64_t longestHold = 0;
    QTimer ticks;
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        std::int64_t const now = nowMicroseconds();
        longestHold = std::max(longestHold, now - lastTick);
        lastTick = now;
    });
    ticks.start();

    watch.restart();
    double readSeconds = 0;
    if (import) {
        info::ProjectInfo project;
        if (!core::data::loadProject(package, project))
            throw std::runtime_error("the package was not read");
        readSeconds = seconds(Clock::now() - start);
        lastTick = nowMicroseconds();
        longestHold = 0;
        if (!core::data::ImportManager(engine.root.get()).importProject(project, nullptr))
            throw std::runtime_error("the import failed");
    } else {
        for (int scene = 0; scene < scenes; ++scene) {
            int const id = scene == 0 ? collection->idAtIndex(0) : collection->createBoxAtIndex(std::size_t(scene));
            if (auto* const box = dynamic_cast<core::video::box::Box*>(collection->boxByID(id)))
                box->createLayers(layers - box->layerCount());
        }
    }
    auto const imported = Clock::now();
    ticks.stop();
    longestHold = std::max(longestHold, nowMicroseconds() - lastTick);
    int const frames = watch.frames.load();
    double const importSeconds = seconds(imported - start);

    int boxes = 0;
    for (int const id : collection->allBoxIDs())
        boxes += id >= 0 ? 1 : 0;
    std::printf("\n| figure | value |\n|---|---|\n");
    std::printf("| %s, to the last scene | %.2f s (read %.2f s) |\n", import ? "import" : "build", importSeconds,
                readSeconds);
    std::printf("| scenes in the engine | %d |\n", boxes);
    std::printf("| slowest scene | %.3f s |\n", slowestScene);
    std::printf("| frames composed meanwhile | %d (%.1f per second) |\n", frames, frames / importSeconds);
    std::printf("| longest gap between two frames | %.1f ms |\n", watch.longestGap.load() / 1000.0);
    // The build runs in one go here, holding the UI thread throughout; only the import lets the event loop turn.
    if (import)
        std::printf("| longest hold of the UI thread after the read | %.1f ms |\n", longestHold / 1000.0);
    QString const store = core::misc::settingsPath();
    std::printf("| settings file and its log | %.1f MiB |\n",
                (QFileInfo(store).size() + QFileInfo(store + QStringLiteral("-wal")).size()) / 1048576.0);

    // The UI thread asks for the boxes lock for writing, as each change of the scenes does, once a frame for two
    // seconds' worth of frames.
    if (auto* const concrete = dynamic_cast<core::video::box::Collection*>(collection)) {
        std::vector<double> waits;
        for (int attempt = 0; attempt < 60; ++attempt) {
            auto const asked = Clock::now();
            {
                core::misc::WriteLocker lock(concrete->boxesLock());
                waits.push_back(seconds(Clock::now() - asked) * 1000.0);
            }
            int const seen = watch.frames.load();
            auto const until = Clock::now() + std::chrono::seconds(60);
            while (watch.frames.load() == seen && Clock::now() < until)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        std::sort(waits.begin(), waits.end());
        std::printf("| wait for the boxes lock for writing, median of %zu | %.2f ms |\n", waits.size(),
                    waits[waits.size() / 2]);
        std::printf("| wait for the boxes lock for writing, longest | %.2f ms |\n", waits.back());
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithTemporaryHome<QGuiApplication>(argc, argv, "vz_large_import_bench", [](int argc, char** argv) {
        int const code = run(argc, argv);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return code;
    });
}
