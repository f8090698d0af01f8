#include "ui/dialogs/message_dialogs.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "libcore/misc/urls.h"
#include "libcore/misc/version.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/offscreen_context.h"
#include "ui/common/types/dpi.h"
#include "ui/dialogs/standard_dialog.h"

#include <QCoreApplication>
#include <QSize>
#include <QThread>

namespace ui::dialogs {

bool showDeleteDialog(QString const& title, bool* dontShowAgain)
{
    StandardDialog dialog(QStringLiteral("dialogs/delete"));
    dialog.setTitle(title);
    dialog.setAcceptButtonText(QCoreApplication::translate("Mix", "Delete"));
    dialog.setRejectButtonText(QCoreApplication::translate("Mix", "Cancel"));
    dialog.setDontShowAgainVisible(dontShowAgain != nullptr);
    dialog.showDialog(-1);
    if (dontShowAgain)
        *dontShowAgain = dialog.dontShowAgain();
    return dialog.result() == QDialog::Accepted;
}

bool showWarningDialog(QString const& title, QString const& message, bool withOkButton, int autoCloseSec)
{
    StandardDialog dialog(QStringLiteral("dialogs/warning"));
    dialog.setTitle(title);
    dialog.setMessage(message);
    if (withOkButton)
        dialog.setAcceptButtonText(QCoreApplication::translate("Mix", "OK"));
    if (autoCloseSec > 0)
        dialog.setAutoCloseTimeoutSec(autoCloseSec);
    dialog.showDialog(-1);
    return dialog.result() == QDialog::Accepted;
}

void showWarningDialog(QString const& message)
{
    showWarningDialog(QString(), message, false, -1);
}

void comebackCurrentContext()
{
    if (core::gl::OffscreenContext* const context = core::gl::currentContext(QThread::currentThread()))
        context->makeCurrent();
}

namespace misc {

void showExtensionDriverError()
{
    QString link = QCoreApplication::translate("VirtualWebcamsDialog", "[Click here] to learn possible solutions. ");
    link.replace(QLatin1Char('['), QStringLiteral("<a href=\"%1\">"));
    link.replace(QLatin1Char(']'), QStringLiteral("</a>"));
    link = link.arg(core::misc::urls::helpInstallExtension());

    StandardDialog dialog(QStringLiteral(":images/dialogs/virtual_webcams/cog"));
    dialog.setTitle(QCoreApplication::translate("VirtualWebcamsDialog", "Communication with the extension failed."));
    dialog.setMessage(link);
    dialog.showDialog(-1);
}

void showCameraContested(int pid, QString const& executable, bool cutOff)
{
    QString const program = executable.isEmpty() ? QCoreApplication::translate("VirtualWebcamsDialog", "unknown")
                                                 : executable.toHtmlEscaped();
    QString const message =
        cutOff ? QCoreApplication::translate("VirtualWebcamsDialog",
                                             "Another program was feeding the virtual webcam: %1 (process %2). It "
                                             "has been cut off; the webcam shows Vezmora's picture now.")
               : QCoreApplication::translate("VirtualWebcamsDialog",
                                             "Another program tried to feed the virtual webcam: %1 (process %2). It "
                                             "was refused; the webcam shows Vezmora's picture.");
    showWarningDialog(QCoreApplication::translate("VirtualWebcamsDialog", "Another program used the virtual webcam"),
                      message.arg(program).arg(pid), true, -1);
}

bool showNewVersionDialog(QString const& version, bool install)
{
    QString suffix;
    if (core::feature::FeatureManager const* const features = core::feature::manager())
        if (auto const ui = features->uiFeatureManager())
            suffix = ui->applicationIconNameSuffix();

    StandardDialog dialog(QStringLiteral("header_logo") + suffix);
    // Sixty points, as every other size in the dialogs: in plain pixels the logo would shrink on a dense screen.
    dialog.setIconFixedSize(QSize(60_dpx, 60_dpy));
    dialog.setTitle(
        QCoreApplication::translate("NewVersionDialog", "A new update is available: version %1").arg(version));
    dialog.setMessage(QCoreApplication::translate("NewVersionDialog", "Current version") + QStringLiteral(": ") +
                      core::misc::applicationVersion());
    dialog.setAcceptButtonText(install ? QCoreApplication::translate("NewVersionDialog", "Install Update")
                                       : QCoreApplication::translate("NewVersionDialog", "Download Update"));
    dialog.showDialog(-1);
    return dialog.result() == QDialog::Accepted;
}

} // namespace misc

} // namespace ui::dialogs
