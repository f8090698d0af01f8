#include "ui/project/import_manager.h"

#include "core/facade/facades.h"
#include "core/facade/projects.h"
#include "libcore/misc/storage_location.h"
#include "ui/dialogs/export_import/project_import_warning.h"
#include "ui/dialogs/export_import/replace_missing_resources.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/helpers/file_dialog.h"
#include "ui/helpers/file_filters.h"
#include "ui/project/export_manager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <optional>

namespace ui::project {

namespace {

using ui::dialogs::export_import::ProjectImportWarning;
using ui::dialogs::export_import::ReplaceMissingResources;

char const* const importWarningKey = "show_import_project_warning";
char const* const lastImportFolderKey = "last_selected_project_import_dir";

QString presetsText(char const* text)
{
    return QCoreApplication::translate("ExportPresets", text);
}

} // namespace

class ImportManager::Impl
{
public:
    Impl(ImportManager* owner, core::facade::Facades* facades, ExportManager* exporter)
        : owner(owner), facades(facades), exporter(exporter)
    {}

    core::facade::Projects* projects() const { return facades ? &facades->projects() : nullptr; }

    QString startFolder() const
    {
        if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
            return lastFolder;
        return core::misc::exportPath();
    }

    void remember(QString const& path)
    {
        QString const folder = QFileInfo(path).absolutePath();
        if (folder == lastFolder)
            return;
        lastFolder = folder;
        owner->setValue(QString::fromLatin1(lastImportFolderKey), lastFolder);
    }

    // False when the import is not to go on: the warning closed, or the current scenes could not be saved.
    bool warn()
    {
        ProjectImportWarning warning;
        warning.showDialog(-1);
        int const choice = warning.selectResult();
        if (choice == ProjectImportWarning::closed)
            return false;
        if (warning.dontShowAgain()) {
            showWarning = false;
            owner->setValue(QString::fromLatin1(importWarningKey), false);
        }
        if (choice != ProjectImportWarning::saveCurrent || !exporter)
            return true;
        // The current scenes first: an export that failed keeps them here, so the import stops; a dialog cancelled
        // without exporting goes on, as the user chose to.
        std::optional<bool> outcome;
        QMetaObject::Connection const heard =
            QObject::connect(exporter, &ExportManager::exported, [&outcome](bool succeeded) { outcome = succeeded; });
        exporter->exportProject();
        QObject::disconnect(heard);
        return !outcome.has_value() || *outcome;
    }

    // Offers replacements for the package's missing sources; false when the user did not apply.
    bool replaceMissing(int package, QString const& title)
    {
        QList<core::facade::MissingSource> const missing = projects()->missingSources(package);
        if (missing.isEmpty())
            return true;
        ReplaceMissingResources dialog(title, missing, ui::dialogs::export_import::machineChoices(facades));
        if (dialog.showDialog(-1) != 1)
            return false;
        for (auto const& replacement : dialog.replacements())
            projects()->replaceSource(package, replacement.sourceId, replacement.value);
        return true;
    }

    ImportManager* const owner;
    core::facade::Facades* const facades;
    ExportManager* const exporter;
    bool showWarning = true;
    QString lastFolder = core::misc::exportPath();
};

ImportManager::ImportManager(core::facade::Facades* facades, ExportManager* exporter)
    : d(std::make_unique<Impl>(this, facades, exporter))
{
    if (facades)
        initFromRootTree({QStringLiteral("ui_root"), QStringLiteral("projects"), QStringLiteral("import_manager")});
}

ImportManager::~ImportManager() = default;

bool ImportManager::importProject()
{
    if (!d->projects())
        return false;
    QString const path =
        ui::helpers::openFileDialogAt(presetsText("Open Project"), d->startFolder(), ui::helpers::openProjectFilter());
    if (path.isEmpty())
        return false;
    bool const imported = importProject(path, false);
    if (imported)
        d->remember(path);
    return imported;
}

bool ImportManager::importProject(QString const& path, bool silent)
{
    core::facade::Projects* const projects = d->projects();
    if (!projects)
        return false;
    if (d->showWarning && !silent && !d->warn())
        return false;
    int const package = projects->openProject(path);
    if (!package) {
        ui::dialogs::showWarningDialog(
            presetsText("Project can't be opened because the file is either unsupported or corrupted"));
        return false;
    }
    if (!silent && !d->replaceMissing(package, presetsText("Open Project"))) {
        projects->closePackage(package);
        return false;
    }
    return projects->importPackage(package);
}

bool ImportManager::importPreset(int slot)
{
    if (!d->projects())
        return false;
    QString const path = ui::helpers::openFileDialogAt(presetsText("Import Preset"), d->startFolder(),
                                                       ui::helpers::openVideoPresetFilter());
    if (path.isEmpty())
        return false;
    bool const imported = importPreset(path, slot);
    if (imported)
        d->remember(path);
    return imported;
}

bool ImportManager::importPreset(QString const& path, int slot)
{
    core::facade::Projects* const projects = d->projects();
    if (!projects)
        return false;
    int const package = projects->openPreset(path, slot);
    if (!package) {
        ui::dialogs::showWarningDialog(
            presetsText("Preset can't be opened because the file is either unsupported or corrupted"));
        return false;
    }
    QString const title = QCoreApplication::translate("ReplaceMissingResources", "Importing to <preset_name>")
                              .replace(QStringLiteral("<preset_name>"), projects->packageName(package));
    if (!d->replaceMissing(package, title)) {
        projects->closePackage(package);
        return false;
    }
    return projects->importPackage(package);
}

bool ImportManager::warningEnabled() const
{
    return d->showWarning;
}

QString ImportManager::lastImportFolder() const
{
    return d->lastFolder;
}

void ImportManager::loadFromSettings()
{
    d->showWarning = getValue(QString::fromLatin1(importWarningKey), d->showWarning).toBool();
    d->lastFolder = getValue(QString::fromLatin1(lastImportFolderKey), d->lastFolder).toString();
}

bool ImportManager::saveToSettings(bool)
{
    return true;
}

} // namespace ui::project
