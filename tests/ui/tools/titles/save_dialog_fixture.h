#pragma once

// The save-title dialog shown for real over a main window: its field, its buttons by their texts, and the dialog's
// picture.

#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/tools/titles/save_dialog.h"

namespace save_dialog_test {

using namespace dialog_kit;
using ui::tools::lower_third::SaveLowerThirdDialog;

inline ui::controls::LineEdit* fieldOf(SaveLowerThirdDialog& dialog)
{
    return dialog.findChild<ui::controls::LineEdit*>();
}

inline ui::controls::FlatButton* saveOf(SaveLowerThirdDialog& dialog)
{
    return buttonWithText(dialog, QStringLiteral("Save"));
}

// The field's textChanged reaches the button through a queued connection.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

} // namespace save_dialog_test
