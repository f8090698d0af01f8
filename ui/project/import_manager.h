#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <QString>

#include <limits>
#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::project {

class ExportManager;

// Opens project and preset packages: asks for the file, warns before a project replaces the scenes (offering to
// save them first through the export manager), reads the package through the projects facade, lets the user
// replace the sources this machine lacks and has the engine import the result. Keeps whether the warning shows and
// the last folder (under "projects/import_manager" of the interface's settings tree, written when they change).
//
// Interface thread only; every import is over when the call returns (the event loop runs meanwhile). Without
// facades nothing is shown and every import fails.
class ImportManager : private ui::common::AppSettingsObject
{
public:
    // A preset imported "as stored" keeps the slot its package names.
    static constexpr int storedSlot = std::numeric_limits<int>::min();

    ImportManager(core::facade::Facades* facades, ExportManager* exporter);
    ~ImportManager() override;

    ImportManager(ImportManager const&) = delete;
    ImportManager& operator=(ImportManager const&) = delete;

    // Asks for the file first; false when none was chosen.
    bool importProject();
    // The silent import asks nothing: no warning, and missing sources go in as they are.
    bool importProject(QString const& path, bool silent);
    bool importPreset(int slot);
    bool importPreset(QString const& path, int slot);

    bool warningEnabled() const;
    QString lastImportFolder() const;

private:
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::project
