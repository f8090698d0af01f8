// The uninstaller: a wizard that removes what the user ticks of Vezmora from this computer.

#include "uninstaller/locations.h"
#include "uninstaller/system_log.h"
#include "uninstaller/wizard.h"

#include "ui/helpers/run_guard.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    uninstaller::openSystemLog();
    // The run guards live in the runtime folder; a relative one names no folder anyone else would find. Checked
    // before the application object, which would make the folder.
    QString const runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && !QDir::isAbsolutePath(runtime)) {
        uninstaller::systemLog(LOG_ERR, QStringLiteral("XDG_RUNTIME_DIR is not an absolute folder, so whether Vezmora "
                                                       "runs cannot be told: the uninstaller ends."));
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vezmora-uninstaller"));

    // One uninstaller at a time: two would remove the same files under each other.
    ui::helpers::RunGuard once(QStringLiteral("VezmoraUninstallerGuard"));
    if (!once.acquare()) {
        uninstaller::systemLog(LOG_ERR, once.heldByAnotherCopy()
                                            ? QStringLiteral("Another Vezmora uninstaller is running: this one ends.")
                                            : QStringLiteral("The uninstaller could not make sure it runs only "
                                                             "once (%1): it ends.")
                                                  .arg(once.errorString()));
        return 1;
    }

    auto* wizard = new uninstaller::Wizard(uninstaller::locate(QCoreApplication::applicationDirPath()));
    wizard->show();
    return application.exec();
}
