#pragma once

#include "uninstaller/locations.h"

#include <QString>
#include <QStringList>

// The removal itself, apart from the window: what the user chose, carried out in an order that changes nothing
// until every step that may refuse (a running Vezmora, the administrator password) has passed.
namespace uninstaller {

struct Choice
{
    // The two programs of the installation, the main program's autostart entries and its desktop entry.
    bool application = true;
    // The camera extension: stopped, and its autostart entry removed.
    bool components = true;
    // "effects", "state_storage", "stamps", the settings store, the QSettings file and the logs.
    bool effects = true;
};

struct Report
{
    enum class Outcome
    {
        // Carried out; what could not be removed is in stayed.
        Finished,
        // Nothing was changed: Vezmora runs (or whether it runs could not be told), or another uninstaller does
        // the same now.
        RefusedWhileRunning,
        // Nothing was changed: the administrator step did not succeed (the password dismissed, the script
        // refused or failed).
        AdministratorStepFailed,
    };
    Outcome outcome = Outcome::Finished;
    // Why it was refused or failed, for the user.
    QString why;
    // Each item that stayed although the choice named it (or that keeps the data folder), with the reason.
    QStringList stayed;
};

// Runs the removal for the choice, on the calling thread; the camera extension's stop and the administrator
// script are awaited in a local event loop, so the window keeps painting. Needs the Qt application object.
Report removeVezmora(Locations const& where, Choice const& choice);

// Whether the script may be given to the administrator: a regular file owned by root, writable by nobody else,
// in folders up to the root that are root's and writable by nobody else (a folder open to all counts when its
// sticky bit keeps root's entries from being renamed). False with the reason otherwise.
bool isRootOnlyScript(QString const& script, QString* why);

} // namespace uninstaller
