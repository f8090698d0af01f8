#pragma once

#include "ui/common/app_settings/app_settings_object.h"
#include "ui/project/export_options.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::project {

// Saves the whole project, or one scene as a preset, as a package: proposes the name and folder, runs the export
// dialog modally, starts the export through the projects facade with the user's choices, shows its progress in
// the dialog, reports a failure and keeps the last folder used (under "projects/export_manager" of the interface's
// settings tree, written when it changes). One export at a time: a dialog opened meanwhile follows the running
// export, and its Save does nothing until that one is over.
//
// Interface thread only. Without facades nothing is shown and nothing is exported.
class ExportManager : public QObject, private ui::common::AppSettingsObject
{
    Q_OBJECT

public:
    explicit ExportManager(core::facade::Facades* facades, QObject* parent = nullptr);
    ~ExportManager() override;

    // Each opens its dialog and returns when it has closed (an export it started may still run then).
    void exportProject();
    void exportPreset(int sceneId);

    // What the dialogs are built from: the project named after the time given, the preset after the scene's name
    // without the characters file names may not hold, in the last export folder (the default export folder,
    // made, when that one is gone).
    ExportOptions proposedProjectOptions(QDateTime const& now) const;
    ExportOptions proposedPresetOptions(int sceneId) const;

    bool isExporting() const;
    QString lastExportFolder() const;

signals:
    // An export this manager started has ended, one way or the other; only a succeeded one wrote the package. A
    // cancelled export is not reported.
    void exported(bool succeeded);

private:
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::project
