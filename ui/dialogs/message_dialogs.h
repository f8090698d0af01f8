#pragma once

// The program's recurring questions and messages, each a standard dialog shown modally over the main window. Every
// function returns once its dialog has closed; none stores anything, so a caller that offers "Don't show this
// message again" keeps the answer in its own settings.

#include "ui/dialogs/warning_dialog.h"

#include <QString>

namespace ui::dialogs {

// Asks to delete what the title names. With a pointer the "don't show again" box is offered and its state is
// written through the pointer however the dialog was closed. True when "Delete" was chosen.
bool showDeleteDialog(QString const& title, bool* dontShowAgain = nullptr);

// Makes the engine's offscreen OpenGL context of the calling thread current again, when it has one; a dialog or
// preview may have made another context current on the UI thread.
void comebackCurrentContext();

namespace misc {

// The camera extension does not answer: a title and a link to the help page.
void showExtensionDriverError();

// Another program of the user fed the virtual camera when this program came (cutOff: it has been cut off), or
// asked to while this program had it: which one, by its executable and pid.
void showCameraContested(int pid, QString const& executable, bool cutOff);

// Offers the new version; the button says "Install Update" or "Download Update". True only for that button.
bool showNewVersionDialog(QString const& version, bool install);

} // namespace misc

} // namespace ui::dialogs
