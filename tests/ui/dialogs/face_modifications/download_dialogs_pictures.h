/*
 * Puts the download dialogs into fixed states and keeps a picture of each, with no download
 * running. drawAll() gives inBothThemes() a lambda that builds every dialog anew, and show()
 * sizes, displays, captures and hides it. Derived fixtures supply the scale name and the test.
 */
#pragma once

// Pictures of the face detection module's download dialogs in both built-in themes, for a person to look at: the
// question, the progress at its start, midway and complete, the success and the three failure texts. The 100 % and
// 200 % sheets are two programs of the folder.

#include "tests/ui/dialogs/both_themes_sheet.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/dialogs/face_modifications/download_dialogs.h"

#include <QApplication>
#include <QCoreApplication>

namespace face_module_dialogs_test {

using namespace ui::dialogs::face_modifications;

class FaceModulePictures : public dialog_kit::BothThemesSheet<dialog_kit::DialogKitTest>
{
protected:
    void show(ui::common::DialogWidget& dialog, QString const& name)
    {
        // Unlike a plain size hint, the starting size comes from the dialog's own
        // sizeForPresenter(); the minimum size still wins in either direction where it is larger.
        dialog.resize(dialog.sizeForPresenter().expandedTo(dialog.minimumSize()));
        dialog.show();
        QApplication::processEvents();
        advance(1000);
        QApplication::processEvents();
        keep(dialog, name);
        dialog.hide();
    }

    void drawAll(char const* scaleName)
    {
        inBothThemes(scaleName, [this] {
            NeedDownloadDialog question(window);
            show(question, QStringLiteral("face_module_question"));

            for (double const progress : {0.0, 0.42, 1.0}) {
                DownloadProgressDialog dialog;
                dialog.setProgress(progress);
                // int() cuts the fraction off: 0.42 gives 42 here, but 0.29 would give 28, because
                // 0.29 * 100 falls just below 29 in a double.
                show(dialog, QStringLiteral("face_module_progress_%1").arg(int(progress * 100)));
            }

            DownloadFinishDialog success(window, IconType::Success);
            show(success, QStringLiteral("face_module_success"));
            // Texts are looked up by context and source string together, so both must match the
            // translation entry. The first one ends in "0x2": arg() writes 2 in base 16.
            QString const failures[] = {
                QCoreApplication::translate(
                    "NeedDownloadDialog",
                    "Download failed. Please check your network connection and try again. Error code: 0x%1.")
                    .arg(2, 0, 16),
                QCoreApplication::translate("DownloadFinishDialog",
                                            "Not enough free disk space to complete this installation."),
                QCoreApplication::translate("DownloadFinishDialog", "Failed to install the face detection module."),
            };
            QString const names[] = {QStringLiteral("network"), QStringLiteral("disk"), QStringLiteral("install")};
            // The index pairs failures with names, so a new text needs a name at the same place
            // and a higher limit.
            for (int i = 0; i < 3; ++i) {
                DownloadFinishDialog failure(window, IconType::Failure);
                failure.setMessage(failures[i]);
                show(failure, QStringLiteral("face_module_failure_") + names[i]);
            }
        });
    }
};

} // namespace face_module_dialogs_test
