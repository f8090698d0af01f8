#pragma once

#include <QString>

// Where the uninstaller finds what it removes: the installation it belongs to (the folder its own program lies
// in) and the user's files of Vezmora, as the main program computes them from the environment.
namespace uninstaller {

struct Locations
{
    // The installation: the folder of the uninstaller's own program, the two programs beside it and the
    // administrator script that removes them when root owns them.
    QString installationFolder;
    QString mainProgram;
    QString extensionProgram;
    QString adminScript;
    // The camera extension's identifier: its socket folder and its autostart entry's name.
    QString extensionId;

    // The user's files; each empty when the environment does not tell where it is, with the reason in
    // userFilesProblem.
    QString dataFolder;
    QString settingsFile;
    QString autostartFolder;
    QString applicationsFolder;
    QString userFilesProblem;
};

// The locations for the installation folder under the process's environment. HOME and the XDG_* folders count
// only as absolute paths (the XDG rules ignore relative ones); VEZMORA_DATA_HOME, when set, must be absolute too.
Locations locate(QString const& installationFolder);

} // namespace uninstaller
