/*
 * Checks that closing the uninstaller's window during a removal neither cuts the removal short nor
 * destroys the window under it.
 */
#include "tests/uninstaller/uninstaller_pictures.h"

#include <QPointer>

// Closing the window while the removal waits for the administrator: the removal ends first, then the window goes.
TEST(UninstallerWizard, AClosedWindowWaitsForTheRemovalToEnd)
{
    uninstaller_pictures::Application application;
    uninstaller_pictures::WizardHome setup;
    setup.holdAdministratorStep();
    QPointer<uninstaller::Wizard> wizard = new uninstaller::Wizard(setup.where);
    wizard->show();
    auto* forward = wizard->findChild<QPushButton*>(QStringLiteral("forwardButton"));
    forward->click();
    bool stillThere = false;
    // The timer fires inside the event loop that the click below runs while the administrator step
    // holds. Flushing the deferred deletions at once would destroy the window here if close() had
    // already asked for that.
    QTimer::singleShot(0, wizard, [&] {
        wizard->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        stillThere = !wizard.isNull() && wizard->isVisible();
        setup.release();
    });
    forward->click();
    EXPECT_TRUE(stillThere);
    EXPECT_FALSE(QFileInfo::exists(setup.install + QStringLiteral("/vezmora")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wizard.isNull());
}
