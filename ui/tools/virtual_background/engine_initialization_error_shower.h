#pragma once

#include "core/facade/keying.h"

#include <QObject>
#include <QString>

namespace ui::tools::virtual_background {

// Tells the user when the matting engine, which the background blur and replacement rest on, could not be made: a
// dialog of what this machine must have when it cannot run here, an unknown-error warning when it was built and
// found unusable. Every such creation shows its dialog again; other outcomes show nothing. The assembly makes one
// right after the main window and connects it with connectEngineInitializationErrorShower.
class EngineInitializationErrorShower : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The requirements dialog's texts; the message is rich text whose link leads to the help page on the blur.
    static QString requirementsTitle();
    static QString requirementsMessage();

public slots:
    void onError(core::facade::MattingEngineParams const& params, core::facade::MattingOutcome outcome);
    void showUnknownError();

protected:
    // Each shows its dialog and returns once the user closed it.
    virtual void showRequirements();
    virtual void showWarning(QString const& text);
};

// Every finished creation of the matting engine reaches the shower's onError, queued; nothing for a null pointer.
void connectEngineInitializationErrorShower(EngineInitializationErrorShower* shower, core::facade::Keying* keying);

} // namespace ui::tools::virtual_background
