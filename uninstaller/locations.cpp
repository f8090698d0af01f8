/*
 * Works out the paths from the installation folder and the environment, without checking here that
 * they exist. A variable that cannot be used leaves the fields built on it empty and adds to one
 * shared problem text, which the remover later gives as the reason.
 */
#include "uninstaller/locations.h"

#include "platform/machine/login_items.h"

#include <QDir>

namespace uninstaller {

namespace {

// The product's names, fixed as the main program's build sets them: the company and application folder of its
// data, its QSettings file, and its programs.
QString const kProductName = QStringLiteral("Vezmora");

// An environment variable that names an absolute folder, or empty.
QString absoluteVariable(char const* name)
{
    // A relative path counts as unset. Cleaning drops a trailing slash, so that "/home/a/" becomes
    // "/home/a" and the parts appended later join with one slash.
    QString const value = qEnvironmentVariable(name);
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

} // namespace

Locations locate(QString const& installationFolder)
{
    Locations where;
    where.installationFolder = QDir::cleanPath(installationFolder);
    where.mainProgram = where.installationFolder + QStringLiteral("/vezmora");
    where.extensionProgram = where.installationFolder + QStringLiteral("/vezmora-camera-extension");
    where.adminScript = where.installationFolder + QStringLiteral("/uninstall.sh");
    QString const givenId = qEnvironmentVariable("VZ_CAMERA_EXTENSION_ID");
    where.extensionId = !givenId.isEmpty() ? givenId : QStringLiteral(VZ_CAMERA_EXTENSION_BUNDLE_ID);

    QString const home = absoluteVariable("HOME");
    QString dataRoot = absoluteVariable("XDG_DATA_HOME");
    if (dataRoot.isEmpty() && !home.isEmpty())
        dataRoot = home + QStringLiteral("/.local/share");
    QString configRoot = absoluteVariable("XDG_CONFIG_HOME");
    if (configRoot.isEmpty() && !home.isEmpty())
        configRoot = home + QStringLiteral("/.config");

    QStringList problems;
    // A variable that is set but empty or relative is reported and leaves dataFolder empty; the
    // default folder is not tried in its place.
    if (qEnvironmentVariableIsSet("VEZMORA_DATA_HOME")) {
        where.dataFolder = absoluteVariable("VEZMORA_DATA_HOME");
        if (where.dataFolder.isEmpty())
            problems << QStringLiteral("VEZMORA_DATA_HOME is not an absolute folder");
    } else if (!dataRoot.isEmpty()) {
        where.dataFolder = dataRoot + QLatin1Char('/') + kProductName + QLatin1Char('/') + kProductName;
    }
    if (!dataRoot.isEmpty())
        where.applicationsFolder = dataRoot + QStringLiteral("/applications");
    if (!configRoot.isEmpty())
        where.settingsFile =
            configRoot + QLatin1Char('/') + kProductName + QLatin1Char('/') + kProductName + QStringLiteral(".conf");
    where.autostartFolder = QString::fromStdString(platform::machine::autostartFolder());
    // HOME matters only when one of the roots had to come from it: with both XDG folders absolute,
    // its absence is no problem.
    if (home.isEmpty() && (dataRoot.isEmpty() || configRoot.isEmpty()))
        problems << QStringLiteral("HOME is not set to an absolute folder");
    where.userFilesProblem = problems.join(QStringLiteral("; "));
    return where;
}

} // namespace uninstaller
