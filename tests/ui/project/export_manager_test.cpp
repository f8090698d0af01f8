// Saving the project and a preset as packages through the export dialog, on a real engine root: the proposed
// target, the package with the media of the ticked kinds (unzip -l), the dialog closing on success, a failure
// told and the scenes kept, and one export at a time.

#include "tests/support/test_main.h"
#include "tests/ui/project/packages_fixture.h"

#include <QDateTime>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace packages_test {

namespace {

class ExportManagerTest : public Packages
{
};

TEST_F(ExportManagerTest, TheProposedTargetIsNamedAfterTheTimeOrTheSceneInAnExistingFolder)
{
    int const scene = firstScene();
    ASSERT_TRUE(scenes().rename(scene, QStringLiteral("Talk: part 1/2")));
    QString const folder = core::misc::exportPath();

    QDateTime const at(QDate(2024, 3, 5), QTime(14, 7, 9));
    ui::project::ExportOptions const project = exporter->proposedProjectOptions(at);
    EXPECT_EQ(project.type, ui::project::ExportOptions::projectType);
    EXPECT_EQ(project.path, QDir(folder).filePath(QStringLiteral("Project 2024-03-05 14.07.09")));
    EXPECT_TRUE(project.exportAudioSettings);
    EXPECT_TRUE(project.exportActiveEffects);
    EXPECT_FALSE(project.exportImageFiles || project.exportMovieFiles || project.exportPdfFiles ||
                 project.exportPptFiles || project.exportEffectFiles);

    ui::project::ExportOptions const preset = exporter->proposedPresetOptions(scene);
    EXPECT_EQ(preset.type, ui::project::ExportOptions::presetType);
    EXPECT_EQ(QFileInfo(preset.path).fileName().toStdString(), "Talk part 12");

    // The default folder is made when it is gone, with its parents.
    QDir(QFileInfo(folder).path()).removeRecursively();
    ASSERT_FALSE(QFileInfo(folder).exists());
    EXPECT_EQ(QFileInfo(exporter->proposedProjectOptions(at).path).path(), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(ExportManagerTest, SaveWritesThePackageWithTheTickedMediaAndClosesTheDialog)
{
    int const scene = firstScene();
    QString const picture = makeImage(QDir(work).filePath(QStringLiteral("picture.png")), Qt::red);
    QString const movie = makeMovie(QDir(work).filePath(QStringLiteral("clip.mp4")));
    addFileLayer(scene, picture, false);
    addFileLayer(scene, movie, true);
    QString const package = QDir(work).filePath(QStringLiteral("show.vzpro"));

    QSignalSpy exported(exporter.get(), &ui::project::ExportManager::exported);
    int result = -1;
    bool sawProgress = false;
    ProjectExport* seen = nullptr;
    DialogScript script;
    script.on<ProjectExport>([&](ProjectExport& dialog) {
        seen = &dialog;
        EXPECT_FALSE(dialog.isProgressAnimationRunning());
        setTarget(dialog, QDir(work).filePath(QStringLiteral("show")));
        checkBoxWithText(dialog, QStringLiteral("Image files"))->setChecked(true);
        click(buttonWithText(dialog, QStringLiteral("Save")));
        // The queued click reaches the manager, which starts the export and shows its progress.
        waitFor([&] { return exporter->isExporting() || !dialog.isVisible(); });
        sawProgress = exporter->isExporting() ? dialog.isProgressAnimationRunning() : true;
        EXPECT_TRUE(waitFor([&] { return !dialog.isVisible(); })) << "the dialog closes once the package is there";
        result = dialog.result();
    });
    exporter->exportProject();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(sawProgress);
    ASSERT_EQ(exported.count(), 1);
    EXPECT_TRUE(exported.front().front().toBool());
    EXPECT_FALSE(exporter->isExporting());
    EXPECT_EQ(exporter->lastExportFolder(), work) << "the folder the package went to";

    QString const listing = runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), package});
    EXPECT_TRUE(listing.contains(QStringLiteral("_picture.png"))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QStringLiteral("clip.mp4"))) << "movies were not ticked\n" << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("project.json"))) << listing.toStdString();
}

// A package that cannot be written is told as an error; the dialog stays open for another try, and the scenes
// are as they were. The export fails at once here, before the manager hears of it: its end is still told.
TEST_F(ExportManagerTest, AnUnwritableFolderIsToldAndNothingIsLost)
{
    int const scene = firstScene();
    addFileLayer(scene, makeImage(QDir(work).filePath(QStringLiteral("kept.png")), Qt::blue), false);
    QStringList const before = filesOf(scene);
    QString const locked = unwritableFolder();

    QSignalSpy exported(exporter.get(), &ui::project::ExportManager::exported);
    QString warning;
    bool stayedOpen = false;
    bool progressOff = false;
    DialogScript script;
    script.on<ProjectExport>([&](ProjectExport& dialog) {
        setTarget(dialog, QDir(locked).filePath(QStringLiteral("show")));
        click(buttonWithText(dialog, QStringLiteral("Save")));
        waitFor([&] { return exported.count() > 0; });
        QApplication::processEvents();
        stayedOpen = dialog.isVisible();
        progressOff = !dialog.isProgressAnimationRunning();
        click(buttonWithText(dialog, QStringLiteral("Cancel")));
    });
    script.on<ui::dialogs::StandardDialog>([&](ui::dialogs::StandardDialog& shown) {
        warning = shown.message();
        shown.reject();
    });
    exporter->exportProject();

    EXPECT_EQ(warning.toStdString(), "An error occurred");
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(progressOff);
    ASSERT_EQ(exported.count(), 1);
    EXPECT_FALSE(exported.front().front().toBool());
    EXPECT_FALSE(QFileInfo(QDir(locked).filePath(QStringLiteral("show.vzpro"))).exists());
    EXPECT_EQ(filesOf(scene), before);
}

// While an export runs the dialog may be closed and opened again: the new one follows the running export, its
// Save starts nothing, and it closes when that export has written its package.
TEST_F(ExportManagerTest, ASecondDialogFollowsTheRunningExportAndStartsNoOther)
{
    int const scene = firstScene();
    // Media large enough that the export is still running while the dialogs come and go: a sparse file reads
    // fast but is packed byte by byte.
    QString const big = QDir(work).filePath(QStringLiteral("long.mp4"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(768) << 20));
    }
    addFileLayer(scene, big, true);
    QString const package = QDir(work).filePath(QStringLiteral("long.vzpro"));
    QString const other = QDir(work).filePath(QStringLiteral("other.vzpro"));

    QSignalSpy exported(exporter.get(), &ui::project::ExportManager::exported);
    DialogScript script;
    script.on<ProjectExport>([&](ProjectExport& dialog) {
        setTarget(dialog, QDir(work).filePath(QStringLiteral("long")));
        checkBoxWithText(dialog, QStringLiteral("Movie files"))->setChecked(true);
        click(buttonWithText(dialog, QStringLiteral("Save")));
        waitFor([&] { return exporter->isExporting(); });
        dialog.close();
    });
    exporter->exportProject();
    ASSERT_TRUE(exporter->isExporting()) << "the export ended before the test could look at it";
    EXPECT_EQ(exported.count(), 0);

    bool followed = false;
    int result = -1;
    DialogScript again;
    again.on<ProjectExport>([&](ProjectExport& dialog) {
        followed = dialog.isProgressAnimationRunning();
        setTarget(dialog, QDir(work).filePath(QStringLiteral("other")));
        click(buttonWithText(dialog, QStringLiteral("Save")));
        EXPECT_TRUE(waitFor([&] { return !dialog.isVisible(); }));
        result = dialog.result();
    });
    exporter->exportProject();
    EXPECT_TRUE(followed) << "the dialog shows the running export's progress";
    EXPECT_EQ(result, 1) << "it closes as accepted when that export succeeds";
    ASSERT_EQ(exported.count(), 1);
    EXPECT_TRUE(exported.front().front().toBool());
    EXPECT_TRUE(QFileInfo(package).isFile());
    EXPECT_FALSE(QFileInfo(other).exists()) << "a Save while exporting starts nothing";
}

TEST_F(ExportManagerTest, CancelClosesAnIdleDialogAndStopsARunningExportWithoutClosing)
{
    QSignalSpy exported(exporter.get(), &ui::project::ExportManager::exported);
    int result = -1;
    DialogScript script;
    script.on<ProjectExport>([&](ProjectExport& dialog) {
        click(buttonWithText(dialog, QStringLiteral("Cancel")));
        waitFor([&] { return !dialog.isVisible(); });
        result = dialog.result();
    });
    exporter->exportProject();
    EXPECT_EQ(result, 0);

    int const scene = firstScene();
    QString const big = QDir(work).filePath(QStringLiteral("long.mp4"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(768) << 20));
    }
    addFileLayer(scene, big, true);
    bool open = false;
    bool progressOff = false;
    DialogScript running;
    running.on<ProjectExport>([&](ProjectExport& dialog) {
        setTarget(dialog, QDir(work).filePath(QStringLiteral("stopped")));
        checkBoxWithText(dialog, QStringLiteral("Movie files"))->setChecked(true);
        click(buttonWithText(dialog, QStringLiteral("Save")));
        waitFor([&] { return exporter->isExporting(); });
        click(buttonWithText(dialog, QStringLiteral("Cancel")));
        waitFor([&] { return !exporter->isExporting(); });
        QApplication::processEvents();
        open = dialog.isVisible();
        progressOff = !dialog.isProgressAnimationRunning();
        dialog.close();
    });
    exporter->exportProject();
    EXPECT_TRUE(open);
    EXPECT_TRUE(progressOff);
    EXPECT_EQ(exported.count(), 0) << "a cancelled export is not reported";
}

} // namespace

} // namespace packages_test
