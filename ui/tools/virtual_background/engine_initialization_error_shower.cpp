/*
 * Turns a failed creation of the matting engine into a dialog. The connect function links the
 * facade's initializationFinished to onError, which chooses by outcome between the list of
 * requirements and a plain warning. Both paths end in a protected virtual method, so a subclass
 * can replace the dialogs and keep the choice.
 */
#include "ui/tools/virtual_background/engine_initialization_error_shower.h"

#include "libcore/misc/storage_location.h"
#include "libcore/misc/urls.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/dialogs/warning_dialog.h"

#include <QCoreApplication>
#include <QDir>

namespace ui::tools::virtual_background {

QString EngineInitializationErrorShower::requirementsTitle()
{
    return QCoreApplication::translate("Chromakey", "Unable to start Background");
}

QString EngineInitializationErrorShower::requirementsMessage()
{
    QString text = QCoreApplication::translate(
        "Chromakey", "Make sure you met all of the following requirements:<ul align=\"left\"><li>The portrait-matting "
                     "model files matting_weights_256_144 and matting_weights_112_112 installed in "
                     "%1</li><li>A render engine that runs the portrait matting (Vezmora Settings)</li><li>Green "
                     "Screen works without them. Learn more <a href=\"<help_url>\">here</a></li> </ul>");
    // Escaped because the message is rich text: a folder named A&B shows as written, and no folder
    // name can form the help_url marker replaced next.
    text = text.arg(QDir::toNativeSeparators(core::misc::mattingWeightsFolder()).toHtmlEscaped());
    return text.replace(QStringLiteral("<help_url>"), core::misc::urls::backgroundBlurHelpPage().toHtmlEscaped());
}

void EngineInitializationErrorShower::onError(core::facade::MattingEngineParams const& params,
                                              core::facade::MattingOutcome outcome)
{
    // The signal passes params first, so the slot has to accept it to get at the outcome.
    Q_UNUSED(params);
    switch (outcome) {
    case core::facade::MattingOutcome::Unsupported:
        showRequirements();
        break;
    case core::facade::MattingOutcome::Failed:
        showUnknownError();
        break;
    default:
        break;
    }
}

void EngineInitializationErrorShower::showUnknownError()
{
    showWarning(QCoreApplication::translate("Chromakey", "An unknown error has occurred."));
}

void EngineInitializationErrorShower::showRequirements()
{
    ui::dialogs::StandardDialog dialog(QStringLiteral("dialogs/warning"));
    dialog.setTitle(requirementsTitle());
    dialog.setMessage(requirementsMessage());
    (void)dialog.showDialog(-1);
}

void EngineInitializationErrorShower::showWarning(QString const& text)
{
    ui::dialogs::showWarningDialog(text);
}

void connectEngineInitializationErrorShower(EngineInitializationErrorShower* shower, core::facade::Keying* keying)
{
    if (!shower || !keying)
        return;
    // Queued delivery stores copies of both arguments in an event, so Qt must know their types
    // before the first one is sent.
    qRegisterMetaType<core::facade::MattingEngineParams>("core::facade::MattingEngineParams");
    qRegisterMetaType<core::facade::MattingOutcome>("core::facade::MattingOutcome");
    // A second call for the same pair adds a second connection, and an error would then show two
    // dialogs. The link ends when either object is destroyed.
    QObject::connect(keying, &core::facade::Keying::initializationFinished, shower,
                     &EngineInitializationErrorShower::onError, Qt::QueuedConnection);
}

} // namespace ui::tools::virtual_background

#include "moc_engine_initialization_error_shower.cpp"
