/*
 * Builds the export, import warning and missing-resource dialogs from fixed sample data and keeps
 * one picture of each state. drawAll() prepares the data and hands inBothThemes() a lambda; inside
 * it keepDialog() sizes, shows, captures and hides one dialog at a time. The class holds no tests
 * itself: a derived fixture calls drawAll() with the name of its scale.
 */
#pragma once

// Pictures of the package dialogs in their states, in both built-in themes, for a person to look at. A program runs
// at one DPI: the 100 % and 200 % sheets are two entries, each with its QT_FONT_DPI.

#include "tests/support/pictures.h"
#include "tests/ui/dialogs/both_themes_sheet.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/dialogs/export_import/project_export.h"
#include "ui/dialogs/export_import/project_import_warning.h"
#include "ui/dialogs/export_import/replace_missing_resources.h"

#include <QDir>
#include <QFile>

namespace export_import_sheet {

using namespace dialog_kit;
using core::facade::MissingSource;
using Kind = core::video::source::info::Type;

class ExportImportSheet : public BothThemesSheet<DialogKitTest>
{
protected:
    void keepDialog(ui::common::DialogWidget& dialog, QString const& name)
    {
        // The larger of hint and minimum wins in each direction separately: a hint of 400 by 120
        // with a minimum of 300 by 200 gives 400 by 200.
        dialog.resize(dialog.sizeHint().expandedTo(dialog.minimumSize()));
        dialog.show();
        // Events run on both sides of advance(), so what show() queues is handled before the step,
        // and what the step posts is handled before keep() takes the picture.
        QApplication::processEvents();
        advance(1000);
        QApplication::processEvents();
        keep(dialog, name);
        dialog.hide();
    }

    static MissingSource source(int id, Kind kind, QString const& name, QString const& file = QString())
    {
        MissingSource made;
        made.id = id;
        made.kind = kind;
        made.name = name;
        made.file = file;
        return made;
    }

    void drawAll(char const* scaleName)
    {
        QString const there = QDir::home().filePath(QStringLiteral("interview.mp4"));
        // Opening for writing is enough to create the file; it stays empty, and the temporary
        // QFile closes it at the end of the statement.
        QFile(there).open(QIODevice::WriteOnly);
        // Options and dialogs are built inside the lambda, so each run starts from fresh ones and
        // a ticked box or a set progress does not carry over.
        inBothThemes(scaleName, [&] {
            ui::project::ExportOptions project;
            project.path = QStringLiteral("/home/presenter/Documents/Vezmora Projects/Project 2024-05-01 10.20.30");
            {
                ui::dialogs::export_import::ProjectExport dialog(project);
                keepDialog(dialog, QStringLiteral("export_project"));
            }
            {
                ui::dialogs::export_import::ProjectExport dialog(project);
                dialog.setProgressAnimationState(true);
                dialog.setProgress(0.42);
                keepDialog(dialog, QStringLiteral("export_project_progress"));
            }
            ui::project::ExportOptions preset;
            preset.type = ui::project::ExportOptions::presetType;
            preset.path = QStringLiteral("/home/presenter/Documents/Vezmora Projects/Interview");
            preset.exportAsTemplate = true;
            preset.exportImageFiles = true;
            {
                ui::dialogs::export_import::ProjectExport dialog(preset);
                keepDialog(dialog, QStringLiteral("export_preset_template"));
            }
            {
                ui::dialogs::export_import::ProjectImportWarning dialog;
                dialog.findChild<ui::controls::CheckBox*>()->setChecked(true);
                keepDialog(dialog, QStringLiteral("import_warning"));
            }
            ui::dialogs::export_import::ReplacementChoices choices;
            choices.cameras = QStringList{QStringLiteral("Studio camera")};
            // One entry for each kind drawn: the camera has a name and no file, the others a file
            // and no name. Only the movie's path is created above.
            QList<MissingSource> const missing = {
                source(1, Kind::Camera, QStringLiteral("FaceTime HD Camera")),
                source(2, Kind::Movie, QString(), there),
                source(3, Kind::Image, QString(), QStringLiteral("/Users/host/Pictures/logo.png")),
                source(4, Kind::Pdf, QString(), QStringLiteral("/Users/host/slides.pdf")),
            };
            {
                ui::dialogs::export_import::ReplaceMissingResources dialog(QStringLiteral("Open Project"), missing,
                                                                           choices);
                keepDialog(dialog, QStringLiteral("replace_missing"));
            }
        });
    }
};

} // namespace export_import_sheet
