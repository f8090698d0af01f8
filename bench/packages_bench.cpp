// A plain timing program: a project of 200 scenes (4 layers each, with image and movie sources, a text, a clock
// and a drawing) sharing about 1 GB of media made once by ffmpeg, exported as a ".vzpro" package with all media
// packed, and imported into a real engine root from that package (read, placeholders resolved and sources checked,
// packed media written out, boxes rebuilt), against `zip -0 -r` of the same media and documents and `unzip` of the
// package into a fresh folder, in the same run. Each side runs twice and the second (warm) run counts: the page
// cache cannot be dropped here. Peak memory of the export and of the import is sampled against the media size.
//
//     build/bench/vz_packages_bench [media MiB, default 1024]

#include "bench/package_workload.h"
#include "bench/temporary_home.h"
#include "libcore/data/export/export_manager.h"
#include "libcore/data/import/deserializer.h"
#include "libcore/data/import/import_manager.h"
#include "libcore/data/import/media_files_extractor.h"
#include "libcore/data/import/source_checks.h"
#include "libcore/info/records.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "tests/support/engine_root.h"
#include "tests/support/peak_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace info = core::info;
namespace src = core::video::source::info;
using Clock = bench::package_workload::Clock;

using bench::package_workload::folderBytes;
using bench::package_workload::makeMedia;
using bench::package_workload::makeProject;
using bench::package_workload::Media;
using bench::package_workload::runTool;
using bench::package_workload::seconds;
using bench::package_workload::timeTool;
// What the export or the import may add to the heap, whatever the media: copy buffers and the records.
constexpr double kFlatAllowanceMiB = 64.0;

// Samples the resident size (all of it, and the anonymous part: heap and stacks, not mapped files) while work
// runs, on top of the kernel's own peak (VmHWM) brought back to the present size first.
struct MemoryFigures
{
    long long baseAnonKiB = 0;
    long long peakAnonKiB = 0;
    long long peakResidentKiB = 0;
};

long long statusKiB(char const* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::string const key = name;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::atoll(line.c_str() + key.size());
    }
    return -1;
}

MemoryFigures sampled(std::function<void()> const& work)
{
    MemoryFigures figures;
    figures.baseAnonKiB = test_support::anonymousResidentKiB();
    test_support::resetPeakResident();
    std::atomic<bool> done{false};
    std::atomic<long long> peakAnon{figures.baseAnonKiB};
    std::thread sampler([&] {
        while (!done.load()) {
            long long const now = statusKiB("RssAnon:");
            if (now > peakAnon.load())
                peakAnon.store(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    try {
        work();
    } catch (...) {
        done = true;
        sampler.join();
        throw;
    }
    done = true;
    sampler.join();
    figures.peakAnonKiB = std::max(peakAnon.load(), test_support::anonymousResidentKiB());
    figures.peakResidentKiB = test_support::peakResidentKiB();
    return figures;
}

// One export, waited for; throws when the package is not written.
void exportOnce(info::ProjectInfo const& project, QString const& package)
{
    QFile::remove(package);
    core::data::ExportManager manager;
    core::data::ExportOptions options;
    options.includeImageFiles = options.includeMovieFiles = true;
    auto const task = manager.exportProject(project, package, options);
    task->wait();
    QCoreApplication::processEvents();
    if (task->state() != core::data::ExportTask::State::Succeeded)
        throw std::runtime_error("the export failed");
}

struct ImportFigures
{
    double readSeconds = 0;
    double checkSeconds = 0;
    double applySeconds = 0;
    int sources = 0;
    int validSources = 0;
};

// One import as the program makes it: read, resolve and check every source, then the import with the extractor.
ImportFigures importOnce(test_support::Root& root, QString const& package)
{
    ImportFigures figures;
    auto const start = Clock::now();
    info::ProjectInfo project;
    if (!core::data::loadProject(package, project))
        throw std::runtime_error("the package was not read");
    auto const read = Clock::now();
    core::data::MediaFilesExtractor extractor;
    if (!extractor.open(package))
        throw std::runtime_error("the package's media list was not read");
    core::data::SourceResolver().resolveProject(project);
    core::data::SourceValidator validator;
    validator.setFileChecker([&extractor](QString const& path) {
        return QFileInfo::exists(path) || extractor.findByOriginalPath(path) != nullptr;
    });
    for (auto const& [key, preset] : project.presets) {
        (void)key;
        for (auto const& layer : preset.layers) {
            for (auto const& source : layer.sources) {
                ++figures.sources;
                if (validator.isSourceValid(source))
                    ++figures.validSources;
            }
        }
    }
    auto const checked = Clock::now();
    if (!core::data::ImportManager(root.root.get()).importProject(project, &extractor))
        throw std::runtime_error("the import failed");
    QCoreApplication::processEvents();
    auto const applied = Clock::now();
    figures.readSeconds = seconds(read - start);
    figures.checkSeconds = seconds(checked - read);
    figures.applySeconds = seconds(applied - checked);
    return figures;
}

void removeExtracted()
{
    for (auto const& folder : {core::misc::imagesExportPath(), core::misc::moviesExportPath()})
        QDir(folder).removeRecursively();
}

char const* verdict(bool met)
{
    return met ? "met" : "missed";
}

double mib(qint64 bytes)
{
    return double(bytes) / double(1 << 20);
}

int run(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qint64 const mediaMiB = argc > 1 ? std::max(64, std::atoi(argv[1])) : 1024;
    QTemporaryDir work;
    if (!work.isValid())
        throw std::runtime_error("no temporary work folder");
    QString const root = work.path();
    QString const mediaFolder = root + QStringLiteral("/media");

    auto const madeStart = Clock::now();
    Media const media = makeMedia(mediaFolder, mediaMiB);
    int mediaFiles = 0;
    qint64 const mediaBytes = folderBytes(mediaFolder, &mediaFiles);
    std::printf("media: %d files, %.1f MiB, made by ffmpeg in %.1f s\n", mediaFiles, mib(mediaBytes),
                seconds(Clock::now() - madeStart));

    info::ProjectInfo const project = makeProject(media);
    QString const package = root + QStringLiteral("/show.vzpro");

    // The export, twice; the second counts.
    double exportSeconds = 0;
    MemoryFigures exportMemory;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto const start = Clock::now();
        exportMemory = sampled([&] { exportOnce(project, package); });
        exportSeconds = seconds(Clock::now() - start);
        std::printf("export run %d: %.3f s, anonymous memory %.1f -> peak %.1f MiB\n", attempt + 1, exportSeconds,
                    exportMemory.baseAnonKiB / 1024.0, exportMemory.peakAnonKiB / 1024.0);
    }
    qint64 const packageBytes = QFileInfo(package).size();

    // unzip of the package into a fresh folder, twice.
    double unzipSeconds = 0;
    QString const unpacked = root + QStringLiteral("/unpacked");
    for (int attempt = 0; attempt < 2; ++attempt) {
        QDir(unpacked).removeRecursively();
        unzipSeconds = timeTool(QStringLiteral("unzip"), {"-q", package, "-d", unpacked});
        std::printf("unzip run %d: %.3f s\n", attempt + 1, unzipSeconds);
    }
    int unpackedFiles = 0;
    folderBytes(unpacked, &unpackedFiles);

    // zip -0 -r of the same media files and the package's documents (the project document and the nested
    // presets, as unzip left them), twice.
    QString const documents = root + QStringLiteral("/documents");
    QDir().mkpath(documents);
    for (auto const& name : QDir(unpacked).entryList(QDir::Files))
        QFile::rename(QDir(unpacked).filePath(name), QDir(documents).filePath(name));
    QDir(unpacked).removeRecursively();
    double zipSeconds = 0;
    QString const peerZip = root + QStringLiteral("/peer.zip");
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile::remove(peerZip);
        zipSeconds = timeTool(QStringLiteral("zip"), {"-0", "-r", "-q", peerZip, "media", "documents"}, root);
        std::printf("zip run %d: %.3f s\n", attempt + 1, zipSeconds);
    }
    qint64 const peerBytes = QFileInfo(peerZip).size();
    QFile::remove(peerZip);
    QDir(documents).removeRecursively();

    // The import needs the originals gone, or it keeps their paths and writes nothing out.
    QString const away = root + QStringLiteral("/media.away");
    if (!QDir().rename(mediaFolder, away))
        throw std::runtime_error("the media could not be moved away");

    auto const rootStart = Clock::now();
    test_support::Root engine;
    std::printf("engine root up in %.1f s\n", seconds(Clock::now() - rootStart));

    ImportFigures importFigures;
    double importSeconds = 0;
    MemoryFigures importMemory;
    int extractedFiles = 0;
    qint64 extractedBytes = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        removeExtracted();
        auto const start = Clock::now();
        importMemory = sampled([&] { importFigures = importOnce(engine, package); });
        importSeconds = seconds(Clock::now() - start);
        extractedBytes = folderBytes(core::misc::imagesExportPath(), &extractedFiles);
        int movies = 0;
        extractedBytes += folderBytes(core::misc::moviesExportPath(), &movies);
        extractedFiles += movies;
        std::printf("import run %d: %.3f s (read %.3f, check %.3f, extract and apply %.3f), %d files written out, "
                    "anonymous memory %.1f -> peak %.1f MiB\n",
                    attempt + 1, importSeconds, importFigures.readSeconds, importFigures.checkSeconds,
                    importFigures.applySeconds, extractedFiles, importMemory.baseAnonKiB / 1024.0,
                    importMemory.peakAnonKiB / 1024.0);
    }
    // The extraction alone, twice: every packed file written out through the extractor, as the import does.
    double extractSeconds = 0;
    MemoryFigures extractMemory;
    for (int attempt = 0; attempt < 2; ++attempt) {
        removeExtracted();
        QDir().mkpath(core::misc::moviesExportPath());
        auto const start = Clock::now();
        extractMemory = sampled([&] {
            core::data::MediaFilesExtractor extractor;
            if (!extractor.open(package))
                throw std::runtime_error("the package's media list was not read");
            for (auto const& original : media.images + media.movies) {
                auto const packed = extractor.findByOriginalPath(original);
                if (!packed || !packed->extractTo(QDir(core::misc::moviesExportPath()).filePath(packed->name())))
                    throw std::runtime_error("a packed file was not written out");
            }
        });
        extractSeconds = seconds(Clock::now() - start);
        std::printf("extraction alone run %d: %.3f s, anonymous memory %.1f -> peak %.1f MiB\n", attempt + 1,
                    extractSeconds, extractMemory.baseAnonKiB / 1024.0, extractMemory.peakAnonKiB / 1024.0);
    }

    auto* const collection = engine.video()->boxCollection();
    std::size_t const boxes = collection ? collection->allBoxIDs().size() : 0;
    removeExtracted();
    QDir().rename(away, mediaFolder);

    std::printf("\npackage: %.1f MiB, %d entries; zip -0 -r of media and documents: %.1f MiB\n", mib(packageBytes),
                unpackedFiles, mib(peerBytes));
    std::printf("import: %zu boxes in the engine, %d of %d sources valid, %d media files written out (%.1f MiB; "
                "%d in the package)\n\n",
                boxes, importFigures.validSources, importFigures.sources, extractedFiles, mib(extractedBytes),
                mediaFiles);

    std::printf("| work (second, warm run) | ours | peer | ratio |\n|---|---|---|---|\n");
    std::printf("| export against zip -0 -r | %.3f s | %.3f s | %.2f |\n", exportSeconds, zipSeconds,
                exportSeconds / zipSeconds);
    std::printf("| import against unzip | %.3f s | %.3f s | %.2f |\n", importSeconds, unzipSeconds,
                importSeconds / unzipSeconds);
    double const packageSideSeconds = importFigures.readSeconds + importFigures.checkSeconds + extractSeconds;
    std::printf("| read, check and extraction alone against unzip | %.3f s | %.3f s | %.2f |\n\n", packageSideSeconds,
                unzipSeconds, packageSideSeconds / unzipSeconds);

    std::printf("| memory (MiB) | anonymous before | anonymous peak | resident peak (VmHWM) | media |\n"
                "|---|---|---|---|---|\n");
    std::printf("| export | %.1f | %.1f | %.1f | %.1f |\n", exportMemory.baseAnonKiB / 1024.0,
                exportMemory.peakAnonKiB / 1024.0, exportMemory.peakResidentKiB / 1024.0, mib(mediaBytes));
    std::printf("| import | %.1f | %.1f | %.1f | %.1f |\n", importMemory.baseAnonKiB / 1024.0,
                importMemory.peakAnonKiB / 1024.0, importMemory.peakResidentKiB / 1024.0, mib(mediaBytes));
    std::printf("| extraction alone | %.1f | %.1f | %.1f | %.1f |\n\n", extractMemory.baseAnonKiB / 1024.0,
                extractMemory.peakAnonKiB / 1024.0, extractMemory.peakResidentKiB / 1024.0, mib(mediaBytes));

    double const exportRatio = exportSeconds / zipSeconds;
    double const importRatio = importSeconds / unzipSeconds;
    // Flat: what the work adds to the heap is a fixed allowance for buffers and records, whatever the media size.
    double const exportGrowth = double(exportMemory.peakAnonKiB - exportMemory.baseAnonKiB) / 1024.0;
    double const importGrowth = double(importMemory.peakAnonKiB - importMemory.baseAnonKiB) / 1024.0;
    double const extractGrowth = double(extractMemory.peakAnonKiB - extractMemory.baseAnonKiB) / 1024.0;
    bool const everyFileOnce = extractedFiles == mediaFiles;
    std::printf("| goal | result |\n|---|---|\n");
    std::printf("| export at most 1.5x zip -0 -r | **%.2f, %s** |\n", exportRatio, verdict(exportRatio <= 1.5));
    std::printf("| import at most 3x unzip | **%.2f, %s** |\n", importRatio, verdict(importRatio <= 3.0));
    std::printf("| export memory flat (heap growth %.1f MiB, at most 64, for %.1f MiB of media) | **%s** |\n",
                exportGrowth, mib(mediaBytes), verdict(exportGrowth <= kFlatAllowanceMiB));
    std::printf("| import memory flat (heap growth %.1f MiB, at most 64, for %.1f MiB of media) | **%s** |\n",
                importGrowth, mib(mediaBytes), verdict(importGrowth <= kFlatAllowanceMiB));
    std::printf("| extraction memory flat (heap growth %.1f MiB, at most 64, for %.1f MiB of media) | **%s** |\n",
                extractGrowth, mib(mediaBytes), verdict(extractGrowth <= kFlatAllowanceMiB));
    std::printf("| every shared media file written out once | **%d of %d, %s** |\n", extractedFiles, mediaFiles,
                verdict(everyFileOnce));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithTemporaryHome<QGuiApplication>(argc, argv, "vz_packages_bench", [](int argc, char** argv) {
        int const code = run(argc, argv);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return code;
    });
}
