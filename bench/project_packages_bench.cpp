// A plain timing program: the package bench's project (200 scenes of 4 layers sharing about 1 GB of media, packed)
// opened and saved through the interface's managers, as the main menu does, on a real engine root with a main window
// host for their dialogs:
// - import: ui::project::ImportManager::importProject of the package (warning off, the originals moved away so that
//   the packed media are written out) against `unzip` of the same file into a fresh folder, with the longest stall
//   of the interface's event loop while the import runs (a 1 ms timer's largest gap);
// - export: ui::project::ExportManager::exportProject with the image and movie files ticked, from the Save click to
//   exported(), against `zip -0 -r` of the same media files.
// Each side runs twice in one run and the second (warm) run counts.
//
//     build/bench/vz_project_packages_bench [media MiB, default 1024]

#include "bench/package_workload.h"
#include "bench/temporary_home.h"
#include "core/facade/facades.h"
#include "libcore/data/export/export_manager.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/engine_root.h"
#include "ui/application.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/dialogs/export_import/project_export.h"
#include "ui/helpers/animation/animation_manager.h"
#include "ui/main/main_window.h"
#include "ui/project/export_manager.h"
#include "ui/project/import_manager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

using namespace bench::package_workload;
using ui::dialogs::export_import::ProjectExport;

// The largest gap between two ticks of a 1 ms timer while it runs: how long the event loop was held at most.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setInterval(1);
        // Precise type asks Qt for millisecond accuracy, so that a gap shows the loop being held
        // and not the timer's own rounding.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto const now = Clock::now();
            // With ticks at 0, 1, 2 and then 42 ms, the gaps are 1, 1 and 40 ms and 40 ms is kept.
            // The timer ticks only when this thread's event loop runs, which is what makes a gap a
            // measure of the loop being held.
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    // Resets both members, so one watch can serve run after run. m_last is set here so that the
    // first gap counts from the start and not from a tick of an earlier run.
    void start()
    {
        m_longest = Clock::duration::zero();
        m_last = Clock::now();
        m_timer.start();
    }
    double stopMs()
    {
        m_timer.stop();
        // The stretch since the last tick counts too. Work that never lets the loop run gives no
        // tick at all, and then this line alone reports its whole length.
        m_longest = std::max(m_longest, Clock::now() - m_last);
        return std::chrono::duration<double, std::milli>(m_longest).count();
    }

private:
    QTimer m_timer;
    Clock::time_point m_last;
    Clock::duration m_longest{};
};

// A settings object used just to set a value under ui_root/projects. Its load and save do nothing,
// and the save reports success.
class Node : public ui::common::AppSettingsObject
{
public:
    explicit Node(QString const& name)
    {
        initFromRootTree({QStringLiteral("ui_root"), QStringLiteral("projects"), name});
    }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

// Returns the first visible widget of the class, or null when there is none. Qt promises no order
// for allWidgets(), so the answer is definite only while at most one such widget is showing.
template <class Widget> Widget* visibleOf()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* const found = qobject_cast<Widget*>(widget))
            if (found->isVisible())
                return found;
    return nullptr;
}

char const* verdict(bool met)
{
    return met ? "met" : "missed";
}

double mib(qint64 bytes)
{
    return double(bytes) / double(1 << 20);
}

// Deletes the two export folders whole, with whatever they hold. Their paths come from core::misc
// and not from the work folder, so this relies on main() running everything inside
// runWithTemporaryHome.
void removeExtracted()
{
    for (auto const& folder : {core::misc::imagesExportPath(), core::misc::moviesExportPath()})
        QDir(folder).removeRecursively();
}

int run(int argc, char** argv)
{
    // Line buffering makes each progress line appear as it is printed, even when the output goes
    // to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // atoi gives 0 for text that is no number, so "abc" and "10" both end up as 64 MiB, while
    // "2048" is taken as it is.
    qint64 const mediaMiB = argc > 1 ? std::max(64, std::atoi(argv[1])) : 1024;
    QTemporaryDir work;
    if (!work.isValid())
        throw std::runtime_error("no temporary work folder");
    QString const root = work.path();
    QString const mediaFolder = root + QStringLiteral("/media");
    Media const media = makeMedia(mediaFolder, mediaMiB);
    int mediaFiles = 0;
    qint64 const mediaBytes = folderBytes(mediaFolder, &mediaFiles);
    std::printf("media: %d files, %.1f MiB\n", mediaFiles, mib(mediaBytes));

    // The bench package, written by the engine's export as the package bench writes it.
    QString const package = root + QStringLiteral("/show.vzpro");
    {
        core::data::ExportManager exporter;
        core::data::ExportOptions options;
        options.includeImageFiles = options.includeMovieFiles = true;
        auto const task = exporter.exportProject(makeProject(media), package, options);
        task->wait();
        // wait() holds this thread, so events posted to it in the meantime are delivered here,
        // before the state is read.
        QCoreApplication::processEvents();
        if (task->state() != core::data::ExportTask::State::Succeeded)
            throw std::runtime_error("the bench package was not written");
    }

    double unzipSeconds = 0;
    QString const unpacked = root + QStringLiteral("/unpacked");
    for (int attempt = 0; attempt < 2; ++attempt) {
        // unzip asks before it overwrites a file, so the second run needs an empty place just as
        // the first does. Each pass overwrites unzipSeconds, which leaves the warm figure.
        QDir(unpacked).removeRecursively();
        unzipSeconds = timeTool(QStringLiteral("unzip"), {"-q", package, "-d", unpacked});
        std::printf("unzip run %d: %.3f s\n", attempt + 1, unzipSeconds);
    }
    QDir(unpacked).removeRecursively();
    QString const away = root + QStringLiteral("/media.away");
    if (!QDir().rename(mediaFolder, away))
        throw std::runtime_error("the media could not be moved away");

    // The interface around a real engine root, as the widget tests make it.
    ui::helpers::animation::initializeAnimationManager();
    ui::common::initSvgIconRendererChacher();
    auto application = std::make_unique<ui::Application>();
    auto engine = std::make_unique<test_support::Root>();
    // The facades refer to the engine's root, so the engine has to outlive them.
    auto facades = std::make_unique<core::facade::Facades>(*engine->root);
    application->setCore(facades.get());
    auto host = ui::main::MainWindow::createDialogHost();
    host->windowWidget()->resize(1000, 700);
    host->show();
    Node(QStringLiteral("import_manager")).setValue(QStringLiteral("show_import_project_warning"), false);
    auto exporter = std::make_unique<ui::project::ExportManager>(facades.get());
    auto importer = std::make_unique<ui::project::ImportManager>(facades.get(), exporter.get());
    application->setProjectManagers(exporter.get(), importer.get());

    StallWatch stalls;
    double importSeconds = 0;
    double importStallMs = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Clears what the previous pass wrote out, so that both imports have the same files to
        // write.
        removeExtracted();
        stalls.start();
        auto const start = Clock::now();
        // The result is used as soon as the call returns, so the watch can tick only if an event
        // loop runs inside the call. Otherwise the whole import counts as one stall.
        bool const imported = importer->importProject(package, false);
        importSeconds = seconds(Clock::now() - start);
        importStallMs = stalls.stopMs();
        if (!imported)
            throw std::runtime_error("the import failed");
        std::printf("import run %d: %.3f s, longest event-loop stall %.1f ms\n", attempt + 1, importSeconds,
                    importStallMs);
    }
    auto* const collection = engine->video()->boxCollection();
    // Counted after both imports, and 0 when the engine has no collection.
    std::size_t const boxes = collection ? collection->allBoxIDs().size() : 0;

    // The export of what came in: its media are the files the import wrote out.
    QStringList extracted;
    for (auto const& folder : {core::misc::imagesExportPath(), core::misc::moviesExportPath()})
        for (auto const& name : QDir(folder).entryList(QDir::Files))
            extracted << QDir(folder).filePath(name);
    QString const saved = root + QStringLiteral("/saved.vzpro");
    double exportSeconds = 0;
    double exportStallMs = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile::remove(saved);
        bool succeeded = false;
        Clock::time_point clicked;
        Clock::time_point finished;
        // The handler refers to locals of this pass, so it is disconnected before they go out of
        // scope. Left connected, it would write to dead variables when the second pass emits
        // exported().
        QMetaObject::Connection const heard =
            QObject::connect(exporter.get(), &ui::project::ExportManager::exported, [&](bool ok) {
                finished = Clock::now();
                succeeded = ok;
            });
        // The outcome is read right after exportProject() returns, so the dialog has to be worked
        // while that call is still running. This timer does it from the event loop that runs
        // inside the call.
        QTimer driver;
        driver.setInterval(5);
        bool saveClicked = false;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            ProjectExport* const dialog = visibleOf<ProjectExport>();
            // Before the dialog shows, the next tick tries again 5 ms later. After the click, the
            // flag keeps further ticks from pressing Save again while the dialog is still up.
            if (!dialog || saveClicked)
                return;
            // Set ahead of the click, because a click handler that runs an event loop would let
            // this timer tick again.
            saveClicked = true;
            // Takes the first line edit found as the path field, so the dialog must have one and
            // it must come first.
            dialog->findChildren<ui::controls::LineEdit*>().front()->setText(QDir::toNativeSeparators(saved));
            // The boxes, and the button below, are found by their English text. A changed label
            // has to be changed here as well.
            for (auto* const box : dialog->findChildren<ui::controls::CheckBox*>())
                if (box->text() == QLatin1String("Image files") || box->text() == QLatin1String("Movie files"))
                    box->setChecked(true);
            for (auto* const button : dialog->findChildren<ui::controls::FlatButton*>())
                if (button->text() == QLatin1String("Save")) {
                    // Both clocks start before the signal goes out, since a directly connected
                    // slot does its work inside the emit.
                    clicked = Clock::now();
                    stalls.start();
                    emit button->clicked(Qt::NoModifier);
                }
        });
        driver.start();
        exporter->exportProject();
        driver.stop();
        // The stall is watched until exportProject() returns, whereas the export time ends at
        // exported(), so the two spans can differ at the end.
        exportStallMs = stalls.stopMs();
        QObject::disconnect(heard);
        // Stays false both when the export reports failure and when exported() never came, so the
        // two times below are used only when both were set.
        if (!succeeded)
            throw std::runtime_error("the export failed");
        exportSeconds = seconds(finished - clicked);
        std::printf("export run %d: %.3f s, longest event-loop stall %.1f ms\n", attempt + 1, exportSeconds,
                    exportStallMs);
    }
    qint64 const savedBytes = QFileInfo(saved).size();

    double zipSeconds = 0;
    QString const peer = root + QStringLiteral("/peer.zip");
    for (int attempt = 0; attempt < 2; ++attempt) {
        // zip updates an archive that already exists, so the old one is removed to make each run
        // write all of it.
        QFile::remove(peer);
        QStringList arguments = {"-0", "-q", "-r", peer};
        arguments << extracted;
        zipSeconds = timeTool(QStringLiteral("zip"), arguments);
        std::printf("zip run %d: %.3f s\n", attempt + 1, zipSeconds);
    }

    // Taken down from the users to the used: the application lets go of the managers, the importer
    // goes before the exporter it was given, and the facades go before the engine whose root they
    // refer to.
    application->setProjectManagers(nullptr, nullptr);
    importer.reset();
    exporter.reset();
    host.reset();
    application->setCore(nullptr);
    facades.reset();
    engine.reset();
    application.reset();
    ui::common::deinitSvgIconRendererChacher();
    ui::helpers::animation::deinitializeAnimationManager();
    removeExtracted();

    std::printf("\npackage: %.1f MiB; saved again: %.1f MiB; %zu scenes in the engine; %d media files\n\n",
                mib(QFileInfo(package).size()), mib(savedBytes), boxes, int(extracted.size()));
    std::printf("| work (second, warm run) | ours | peer | ratio |\n|---|---|---|---|\n");
    std::printf("| import through ui::project::ImportManager against unzip | %.3f s | %.3f s | %.2f |\n", importSeconds,
                unzipSeconds, importSeconds / unzipSeconds);
    std::printf("| export through ui::project::ExportManager against zip -0 -r | %.3f s | %.3f s | %.2f |\n\n",
                exportSeconds, zipSeconds, exportSeconds / zipSeconds);
    std::printf("| goal | result |\n|---|---|\n");
    // The ratio is judged unrounded: 6.0 s against 2.5 s prints 2.40 and is met, while 3.004
    // prints as 3.00 and is still missed.
    std::printf("| import at most 3x unzip | **%.2f, %s** |\n", importSeconds / unzipSeconds,
                verdict(importSeconds / unzipSeconds <= 3.0));
    std::printf("| export at most 1.5x zip -0 -r | **%.2f, %s** |\n", exportSeconds / zipSeconds,
                verdict(exportSeconds / zipSeconds <= 1.5));
    std::printf("| longest event-loop stall: import %.1f ms, export %.1f ms | reported |\n", importStallMs,
                exportStallMs);
    // A missed goal shows only in the table and does not change the exit code.
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithTemporaryHome<QApplication>(
        argc, argv, "vz_project_packages_bench", [](int argc, char** argv) {
            int const code = run(argc, argv);
            // deleteLater() leaves the deletion to an event loop, and none runs after run()
            // returns. Delivering those events here, for all objects, destroys them while the
            // QApplication still exists.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return code;
        });
}
