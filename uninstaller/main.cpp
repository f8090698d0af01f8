// The uninstaller: a wizard that removes what the user ticks of Vezmora from this computer.

#include "uninstaller/locations.h"
#include "uninstaller/system_log.h"
#include "uninstaller/wizard.h"

#include "ui/helpers/run_guard.h"

#include <QApplication>

int main(int argc, char** argv)
{
    uninstaller::openSystemLog();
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
