/*
 * Builds the dialogs and some of their parts one after another and keeps a picture of each, named
 * after its state, the theme and the scale. drawAll is the way in and hands the three drawing
 * steps to inBothThemes. Dialogs built here go through keep and plain widgets through keepWidget.
 * Dialogs that a message function builds itself go through keepShown, which must be called before
 * that function.
 */
#pragma once

// Pictures of every common dialog in its states, in both built-in themes, for a person to look at. A program runs
// at one DPI: the 100 % and 200 % sheets are two entries of the folder's program, each with its QT_FONT_DPI.

#include "tests/support/pictures.h"
#include "tests/ui/dialogs/both_themes_sheet.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/dialogs/delay_dialog.h"
#include "ui/dialogs/dependencies/progress_bar.h"
#include "ui/dialogs/exit_dialog.h"
#include "ui/dialogs/header.h"
#include "ui/dialogs/message_dialogs.h"
#include "ui/dialogs/name_dialog.h"
#include "ui/dialogs/new_project_dialog.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/helpers/dpi.h"

#include <QVBoxLayout>

namespace dialog_sheet {

using namespace dialog_kit;

class DialogSheet : public BothThemesSheet<DialogKitTest>
{
protected:
    // The dialog at the size its host gives it, drawn as it is on screen.
    void keep(ui::common::DialogWidget& dialog, QString const& name)
    {
        // The larger of the two sizes in each direction: 300 by 100 with a minimum of 320 by 80
        // gives 320 by 100.
        QSize const size = dialog.sizeForPresenter().expandedTo(dialog.minimumSize());
        dialog.resize(size);
        dialog.show();
        // The events of showing run before the advance, and those the advance leaves behind run
        // before the picture is taken.
        QApplication::processEvents();
        advance(1000);
        QApplication::processEvents();
        // Theme and scale are part of the name, so the same state drawn in another theme or at
        // another scale does not overwrite this picture.
        test_support::keepPicture(picture(dialog), QStringLiteral("%1_%2_%3").arg(name, themeName, scale));
        // Hidden, not closed: the name dialog is changed and kept again twice.
        dialog.hide();
    }

    // The caller gives the size here, since a plain widget has no presenter size to ask for.
    void keepWidget(QWidget& widget, QSize const& size, QString const& name)
    {
        widget.resize(size);
        widget.show();
        QApplication::processEvents();
        advance(1000);
        test_support::keepPicture(picture(widget), QStringLiteral("%1_%2_%3").arg(name, themeName, scale));
        widget.hide();
    }

    void drawAll(char const* scaleName)
    {
        // The scale name is a label: the drawing itself follows the DPI of the process, which the
        // tests check before they call this.
        inBothThemes(scaleName, [this] {
            drawStandardDialogs();
            drawOwnDialogs();
            drawParts();
        });
    }

    void drawStandardDialogs()
    {
        {
            // Each dialog of these blocks is hidden by keep and destroyed at the end of its block.
            // keepShown below takes the first visible StandardDialog it finds, so none of them may
            // still be on screen by then.
            ui::dialogs::StandardDialog dialog(QStringLiteral("dialogs/warning"));
            dialog.setTitle(QStringLiteral("The camera was unplugged"));
            keep(dialog, QStringLiteral("standard_title_only"));
        }
        {
            ui::dialogs::StandardDialog dialog(QStringLiteral("dialogs/delete"));
            dialog.setTitle(QStringLiteral("Delete the scene \"Interview\"?"));
            dialog.setMessage(
                QStringLiteral("Its layers go with it. <a href=\"https://help.example.org\">Learn more</a>"));
            dialog.setDontShowAgainVisible(true);
            dialog.findChild<ui::controls::CheckBox*>()->setChecked(true);
            dialog.setAcceptButtonText(QStringLiteral("Delete"));
            dialog.setRejectButtonText(QStringLiteral("Cancel"));
            keep(dialog, QStringLiteral("standard_full"));
        }
        {
            ui::dialogs::StandardDialog dialog(QStringLiteral("dialogs/warning"));
            dialog.setMessage(QStringLiteral("The presentation could not be opened."));
            dialog.setAcceptButtonText(QStringLiteral("OK"));
            keep(dialog, QStringLiteral("standard_warning_ok"));
        }
        // The message functions' dialogs as the program shows them, with the icons the build names.
        keepShown(QStringLiteral("standard_new_version"), [&](ui::dialogs::StandardDialog& dialog) {
            ui::controls::SvgIconWidget* const icon = ownIcon(dialog);
            // A failed assertion leaves only this check; keepShown goes on to take the picture and
            // close the dialog.
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->availableStateCount(), 2) << "the logo of the build's feature set";
            EXPECT_EQ(icon->size(), ui::helpers::considerDpi(QSize(60, 60))) << "sixty points";
        });
        // The call that opens the dialog comes after keepShown, which has only set up the waiting
        // action by then.
        ui::dialogs::misc::showNewVersionDialog(QStringLiteral("99.0"), false);
        keepShown(QStringLiteral("extension_error"), [&](ui::dialogs::StandardDialog& dialog) {
            ui::controls::SvgIconWidget* const icon = ownIcon(dialog);
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->availableStateCount(), 1) << "the cog resource loaded";
            // 24 pixels on the 100 % sheet, 48 on the 200 % one.
            EXPECT_EQ(icon->size(), ui::helpers::considerDpi(QSize(24, 24)));
        });
        ui::dialogs::misc::showExtensionDriverError();
        // The executable is the other program's own path: shown as text, never as markup.
        keepShown(QStringLiteral("camera_contested"), [&](ui::dialogs::StandardDialog& dialog) {
            EXPECT_TRUE(dialog.message().contains(QStringLiteral("/home/jane/bin/&lt;b&gt;feeder&lt;/b&gt;")))
                << dialog.message().toStdString();
            EXPECT_TRUE(dialog.message().contains(QStringLiteral("(process 4242)")));
        });
        ui::dialogs::misc::showCameraContested(4242, QStringLiteral("/home/jane/bin/<b>feeder</b>"), true);
    }

    // The dialog a message function shows, drawn once it is on screen and closed by its cross.
    void keepShown(QString const& name, std::function<void(ui::dialogs::StandardDialog&)> const& check)
    {
        QString const file = QStringLiteral("%1_%2_%3").arg(name, themeName, scale);
        // The action runs after this method has returned, so it captures by copy; references to
        // name, check or file would dangle.
        whileWaiting([=] {
            ASSERT_TRUE(waitFor([] { return shownDialog<ui::dialogs::StandardDialog>() != nullptr; }));
            // The wait has just seen the dialog and no events run in between, so the second search
            // finds it again. Had the wait failed, the assertion would have left the action before
            // this.
            auto& dialog = *shownDialog<ui::dialogs::StandardDialog>();
            QApplication::processEvents();
            advance(1000);
            QApplication::processEvents();
            check(dialog);
            test_support::keepPicture(picture(dialog), file);
            // The click comes last, because the dialog may not be used once it has been told to
            // close.
            click(textlessButton(dialog));
        });
    }

    void drawOwnDialogs()
    {
        {
            // Drawn only: no answer is stored and nothing quits.
            ui::dialogs::ExitDialog dialog(nullptr, nullptr);
            keep(dialog, QStringLiteral("exit"));
        }
        {
            ui::dialogs::NameDialog dialog;
            dialog.setWindowTitle(QStringLiteral("New folder"));
            dialog.setInputPlaceholderText(QStringLiteral("Folder name"));
            keep(dialog, QStringLiteral("name_empty"));
            dialog.setName(QStringLiteral("Titles"));
            keep(dialog, QStringLiteral("name_typed"));
            // The reserved name is set before the typed one, which differs from it only in case,
            // so the picture shows how the dialog treats such a near match.
            dialog.setReservedNames({QStringLiteral("Effects")});
            dialog.setName(QStringLiteral("effects"));
            keep(dialog, QStringLiteral("name_reserved"));
        }
        {
            ui::dialogs::NewProjectDialog dialog;
            keep(dialog, QStringLiteral("new_project"));
        }
        {
            ui::dialogs::DelayDialog dialog(1, 9999, 5, QStringLiteral("Items Duration"));
            keep(dialog, QStringLiteral("delay"));
        }
    }

    void drawParts()
    {
        {
            // One header serves both pictures, so the plain one must be taken before the buttons
            // and the icon are added.
            ui::dialogs::Header header;
            header.setText(QStringLiteral("Export project"));
            keepWidget(header, ui::helpers::considerDpi(QSize(360, 46)), QStringLiteral("header_plain"));
            header.addBackButton();
            header.addIcon(QStringLiteral("dialogs/warning"));
            header.addHelpButton(QStringLiteral("Help"));
            keepWidget(header, ui::helpers::considerDpi(QSize(360, 46)), QStringLiteral("header_full"));
        }
        for (double progress : {0.0, 0.5, 1.0}) {
            // On the dialogs' ground, as the export dialog holds it.
            ui::common::DialogWidget ground(nullptr, false);
            auto* const layout = new QVBoxLayout(&ground);
            layout->setContentsMargins(10, 10, 10, 10);
            // The ground owns the bar and the layout and deletes both when it goes at the end of
            // each round.
            auto* const bar = new ui::dialogs::dependencies::ProgressBar(&ground);
            // With the margins of 10 around it, the layout asks for 320 by 30 pixels at 100 %.
            bar->setFixedSize(ui::helpers::considerDpi(QSize(300, 10)));
            bar->setProgress(progress);
            layout->addWidget(bar);
            // The number is written in its shortest form, so the names begin with pill_0, pill_0.5
            // and pill_1.
            keepWidget(ground, ground.sizeHint(), QStringLiteral("pill_%1").arg(progress));
        }
    }
};

} // namespace dialog_sheet
