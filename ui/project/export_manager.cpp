/*
 * Takes an export from a proposed path through a modal dialog to its end, with one export at a
 * time. The public methods work out the options and pass them to Impl::run, whose dialog leads to
 * onSaveClicked or onCancelClicked. The facade does the exporting and reports by number through
 * signals, which reach onProgress and onFinished. The shared state is exportId, the running
 * export's number, and dialogs, the open dialogs that follow it. A dialog opened during an export
 * joins it instead of starting another.
 */
#include "ui/project/export_manager.h"

#include "core/facade/facades.h"
#include "core/facade/projects.h"
#include "core/facade/scenes.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "ui/dialogs/export_import/project_export.h"
#include "ui/dialogs/warning_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPointer>

namespace ui::project {

namespace {

using ui::dialogs::export_import::ProjectExport;

// Names the stored setting; under another key, folders remembered so far would no longer be found.
char const* const lastExportFolderKey = "last_selected_export_dir";

// The type and the path are not carried over; onSaveClicked reads them from the options itself.
core::facade::PackageContents contentsOf(ExportOptions const& options)
{
    core::facade::PackageContents contents;
    contents.audioSettings = options.exportAudioSettings;
    contents.activeEffects = options.exportActiveEffects;
    contents.asTemplate = options.exportAsTemplate;
    contents.templatePreviewPath = options.templatePreviewPath;
    contents.effectFiles = options.exportEffectFiles;
    contents.imageFiles = options.exportImageFiles;
    contents.movieFiles = options.exportMovieFiles;
    contents.pdfFiles = options.exportPdfFiles;
    contents.presentationFiles = options.exportPptFiles;
    return contents;
}

} // namespace

class ExportManager::Impl
{
public:
    Impl(ExportManager* owner, core::facade::Facades* facades) : owner(owner), facades(facades) {}

    // Null without facades. run() stops in that case, so the steps behind it use the result
    // unchecked.
    core::facade::Projects* projects() const { return facades ? &facades->projects() : nullptr; }

    // The last folder when it is there, else the default export folder, made with its parents.
    QString targetFolder() const
    {
        // The remembered folder may have been removed or be on a drive that is not connected.
        // lastFolder is left as it is, so the folder is used again once it is back.
        if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
            return lastFolder;
        QString const fallback = core::misc::exportPath();
        if (!QDir().mkpath(fallback))
            VZ_LOG(P7::Warning, vz::log::Channel::App) << "The export folder " << fallback << " cannot be made";
        // Returned even when it could not be made; the failure is only logged.
        return fallback;
    }

    void run(ExportOptions const& options, int sceneId)
    {
        if (!projects())
            return;
        ProjectExport dialog(options);
        QPointer<ProjectExport> const shown(&dialog);
        // Queued: handled inside the dialog's modal wait, after the click; a dialog gone by then is left alone.
        QObject::connect(
            &dialog, &ProjectExport::saveClicked, owner,
            [this, shown, sceneId] {
                if (shown)
                    onSaveClicked(*shown, sceneId);
            },
            Qt::QueuedConnection);
        QObject::connect(
            &dialog, &ProjectExport::cancelClicked, owner,
            [this, shown] {
                if (shown)
                    onCancelClicked(*shown);
            },
            Qt::QueuedConnection);
        // An export is already running, so this dialog shows its progress from the start.
        if (exportId)
            attach(dialog);
        dialog.showDialog(-1);
        // The dialog lives on this stack frame, so its entry is taken out before it goes.
        dialogs.removeAll(QPointer<ProjectExport>(&dialog));
    }

    void onSaveClicked(ProjectExport& dialog, int sceneId)
    {
        // A second Save, from this dialog or another, is ignored while an export runs.
        if (exportId)
            return;
        ExportOptions const options = dialog.options();
        if (options.path.isEmpty())
            return;
        core::facade::Projects* const facade = projects();
        // The scene id counts for a preset only; exportProject() passes -1.
        int const started = options.type == ExportOptions::projectType
                                ? facade->exportProject(options.path, contentsOf(options))
                                : facade->exportPreset(sceneId, options.path, contentsOf(options));
        if (!started) {
            // Nothing to export (the scene went meanwhile): told as a failed export would be.
            ui::dialogs::showWarningDialog(QCoreApplication::translate("Mix", "An error occurred"));
            return;
        }
        // Stored before attach(), which asks for the progress of this number. onProgress and
        // onFinished ignore other numbers, so the signals have to come after this.
        exportId = started;
        attach(dialog);
        // The finish is always told through the facade's signal, also for an export that was over at once, so that
        // it ends by the one rule below.
        QString const folder = QFileInfo(options.path).absolutePath();
        // Remembered as soon as the export has started, whatever its outcome. A path of /a/b/Show
        // gives the folder /a/b.
        if (folder != lastFolder) {
            lastFolder = folder;
            owner->setValue(QString::fromLatin1(lastExportFolderKey), lastFolder);
        }
    }

    void onCancelClicked(ProjectExport& dialog)
    {
        // While idle, Cancel closes the dialog. During an export it stops the export and leaves
        // the dialogs open, so that the user can save again.
        if (!exportId) {
            dialog.reject();
            return;
        }
        core::facade::Projects* const facade = projects();
        int const cancelled = exportId;
        // Cleared before the facade is called, so that a finish reported for the cancelled export
        // is ignored by onFinished: no warning appears and exported is not emitted.
        exportId = 0;
        facade->cancelExport(cancelled);
        facade->releaseExport(cancelled);
        for (auto const& attached : dialogs) {
            if (attached)
                attached->setProgressAnimationState(false);
        }
        dialogs.clear();
    }

    // Needs a running export, as the progress is asked for by exportId. Each dialog is listed
    // once, and a late one shows the progress reached so far instead of waiting for the next
    // signal.
    void attach(ProjectExport& dialog)
    {
        if (!dialogs.contains(QPointer<ProjectExport>(&dialog)))
            dialogs << QPointer<ProjectExport>(&dialog);
        dialog.setProgressAnimationState(true);
        dialog.setProgress(projects()->exportProgress(exportId));
    }

    void onProgress(int id, double progress)
    {
        // Drops late reports of an export that was cancelled.
        if (id != exportId)
            return;
        for (auto const& attached : dialogs) {
            if (attached)
                attached->setProgress(progress);
        }
    }

    void onFinished(int id, int state)
    {
        // The second test keeps a reported 0 from matching the idle state.
        if (id != exportId || !exportId)
            return;
        exportId = 0;
        projects()->releaseExport(id);
        bool const succeeded = state == core::facade::ExportSucceeded;
        // The loop walks a copy and the member is emptied first, so whatever closing a dialog sets
        // off cannot change the list being walked.
        QList<QPointer<ProjectExport>> const followed = dialogs;
        dialogs.clear();
        for (auto const& attached : followed) {
            if (!attached)
                continue;
            if (succeeded) {
                attached->setProgress(1.0);
                attached->accept();
            } else {
                // Without success the dialog stays open, ready for another try.
                attached->setProgressAnimationState(false);
            }
        }
        // A state that is neither success nor failure gives no warning, but still ends in
        // exported(false).
        if (state == core::facade::ExportFailed)
            ui::dialogs::showWarningDialog(QCoreApplication::translate("Mix", "An error occurred"));
        emit owner->exported(succeeded);
    }

    ExportManager* const owner;
    core::facade::Facades* const facades;
    QString lastFolder = core::misc::exportPath();
    // The facade's number of the running export; 0 while idle.
    int exportId = 0;
    QList<QPointer<ProjectExport>> dialogs;
};

ExportManager::ExportManager(core::facade::Facades* facades, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, facades))
{
    // Without facades the manager stays idle: no settings are set up, no signals are connected,
    // and run() returns at once.
    if (!facades)
        return;
    initFromRootTree({QStringLiteral("ui_root"), QStringLiteral("projects"), QStringLiteral("export_manager")});
    connect(&facades->projects(), &core::facade::Projects::exportProgressChanged, this,
            [this](int id, double progress) { d->onProgress(id, progress); });
    connect(&facades->projects(), &core::facade::Projects::exportFinished, this,
            [this](int id, int state) { d->onFinished(id, state); });
}

ExportManager::~ExportManager()
{
    // The export runs on to its end; nobody hears of it any more.
    if (d->exportId && d->projects())
        d->projects()->releaseExport(d->exportId);
}

void ExportManager::exportProject()
{
    d->run(proposedProjectOptions(QDateTime::currentDateTime()), -1);
}

void ExportManager::exportPreset(int sceneId)
{
    // Checked before the dialog opens. The scene can still go while it is open, which
    // onSaveClicked notices by the 0 it gets back.
    if (!d->facades || !d->facades->scenes().exists(sceneId))
        return;
    d->run(proposedPresetOptions(sceneId), sceneId);
}

ExportOptions ExportManager::proposedProjectOptions(QDateTime const& now) const
{
    ExportOptions options;
    options.type = ExportOptions::projectType;
    // A translation has to keep the mark <date_time>, or the name carries no time. The time is
    // written with dots, as in 14.30.05, because Windows allows no colon in file names.
    QString const name =
        QCoreApplication::translate("ExportPresets", "Project <date_time>")
            .replace(QStringLiteral("<date_time>"), now.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")));
    options.path = QDir(d->targetFolder()).filePath(name);
    return options;
}

ExportOptions ExportManager::proposedPresetOptions(int sceneId) const
{
    ExportOptions options;
    options.type = ExportOptions::presetType;
    QString name;
    if (d->facades) {
        if (auto const scene = d->facades->scenes().scene(sceneId))
            name = scene->name;
    }
    // The scene's name becomes a single file name, where a slash would act as a folder:
    // Intro/Outro would point into a folder Intro. For an unknown scene the name is empty.
    options.path = QDir(d->targetFolder()).filePath(core::misc::removeReservedFileCharacters(name));
    return options;
}

bool ExportManager::isExporting() const
{
    return d->exportId != 0;
}

QString ExportManager::lastExportFolder() const
{
    // The remembered folder, which may be missing on disk; targetFolder() decides what is really
    // used.
    return d->lastFolder;
}

void ExportManager::loadFromSettings()
{
    // Whether the folder exists is not tested here but in targetFolder(), at each use.
    d->lastFolder = getValue(QString::fromLatin1(lastExportFolderKey), d->lastFolder).toString();
}

bool ExportManager::saveToSettings(bool)
{
    // Nothing is left to write: onSaveClicked stores the folder whenever it changes.
    return true;
}

} // namespace ui::project

#include "moc_export_manager.cpp"
