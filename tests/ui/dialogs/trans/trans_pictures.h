#pragma once

// Pictures of the transition dialog and its parts in both built-in themes, for a person to look at. A program runs
// at one DPI: the 100 % and 200 % sheets are two entries of the folder's program, each with its QT_FONT_DPI.

#include "tests/ui/dialogs/both_themes_sheet.h"
#include "tests/ui/dialogs/trans/trans_fixture.h"
#include "ui/dialogs/trans/dialog.h"
#include "ui/dialogs/trans/type_list.h"
#include "ui/dialogs/trans/type_preview_combo_widget.h"

#include <QCoreApplication>

namespace trans_pictures {

using core::video::transition::Type;
using namespace trans_test;

class TransPictures : public dialog_kit::BothThemesSheet<TransTest>
{
protected:
    void drawAll(char const* scaleName)
    {
        inBothThemes(scaleName, [this] { drawDialog(); });
    }

    void drawDialog()
    {
        ui::dialogs::trans::Dialog dialog;
        dialog.setHeader(QCoreApplication::translate("TransTab", "Select transition type"));
        dialog.setTransitionType(Type::WipeHorizontal);
        dialog.setDuration(std::chrono::milliseconds(1500));
        runModal<ui::dialogs::trans::Dialog>(dialog, [&](ui::dialogs::trans::Dialog& shown) {
            // A second into the preview's first run: the wipe half way.
            QTest::qWait(1000);
            keep(shown, QStringLiteral("trans_dialog"));
            // The host the dialog is shown in, with its layered ground.
            if (shown.window() != &shown)
                keep(*shown.window(), QStringLiteral("trans_dialog_in_window"));
            auto* const box = combo(shown.findChild<ui::dialogs::trans::TypeList*>());
            click(box, QPoint(box->width() / 3, box->height() / 2));
            if (auto* const view = box->findChild<ui::controls::ComboBoxView*>())
                keep(*view->window(), QStringLiteral("trans_type_list_open"));
            box->hidePopup();
            settle();
            shown.reject();
        });
    }
};

} // namespace trans_pictures
