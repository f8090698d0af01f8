// The face detection module's download dialogs shown for real over a main window: the question's answers, the
// progress text and bar, the background button, and the end dialog's texts.

#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/common/dialog_buttons.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/dialogs/face_modifications/download_dialogs.h"

#include <QCoreApplication>
#include <QTest>

#include <cmath>
#include <limits>

VZ_USE_TEST_MAIN(interface_application);

namespace face_module_dialogs_test {

using ui::dialogs::face_modifications::DownloadFinishDialog;
using ui::dialogs::face_modifications::DownloadProgressDialog;
using ui::dialogs::face_modifications::IconType;
using ui::dialogs::face_modifications::NeedDownloadDialog;

// The dialog's button with the text, or its close cross (empty text).
ui::controls::BaseButton* buttonOf(QWidget& dialog, QString const& text)
{
    if (text.isEmpty())
        return dialog.findChild<ui::controls::IconedButton*>();
    return dialog_kit::buttonWithText(dialog, text);
}

class FaceModuleDialogs : public dialog_kit::DialogKitTest
{
protected:
    // Shows the dialog modally and clicks the button once it is on the screen; gives the dialog's result.
    template <class Dialog> int clickWhileShown(Dialog& dialog, QString const& button)
    {
        bool closed = false;
        int const result = runModal<Dialog>(
            dialog, [&](Dialog& shown) { dialog_kit::click(buttonOf(shown, button)); }, &closed);
        EXPECT_TRUE(closed) << "the button '" << button.toStdString() << "' closed the dialog";
        return result;
    }
};

TEST_F(FaceModuleDialogs, OnlyDownloadAcceptsTheQuestion)
{
    struct Case
    {
        char const* button;
        int result;
    };
    Case const cases[] = {{"Download", 1}, {"Later", 0}, {"", 0}};
    for (auto const& c : cases) {
        NeedDownloadDialog dialog(window);
        EXPECT_EQ(dialog.message(),
                  QStringLiteral("You need to download the Vezmora Face Detection module to continue."));
        EXPECT_EQ(clickWhileShown(dialog, QString::fromLatin1(c.button)), c.result) << "button '" << c.button << "'";
    }
}

TEST_F(FaceModuleDialogs, ProgressShowsWholePercentsAndABoundedBar)
{
    DownloadProgressDialog dialog;
    EXPECT_EQ(dialog.percentText(), QStringLiteral("0%"));
    EXPECT_EQ(dialog.barProgress(), 0.0);
    struct Case
    {
        double progress;
        char const* text;
        double bar;
    };
    Case const cases[] = {
        {0.25, "25%", 0.25}, {0.999, "99%", 0.999}, {1.0, "100%", 1.0},
        {1.7, "100%", 1.0},  {-0.2, "0%", 0.0},     {std::numeric_limits<double>::quiet_NaN(), "0%", 0.0},
    };
    for (auto const& c : cases) {
        dialog.progressChanged(c.progress);
        EXPECT_EQ(dialog.percentText(), QString::fromLatin1(c.text)) << c.progress;
        EXPECT_DOUBLE_EQ(dialog.barProgress(), c.bar) << c.progress;
    }
    dialog.resetProgress();
    EXPECT_EQ(dialog.percentText(), QStringLiteral("0%"));
}

// "Download in the background" only closes the dialog; so does the cross.
TEST_F(FaceModuleDialogs, TheBackgroundButtonAndTheCrossCloseTheProgress)
{
    for (QString const button : {QStringLiteral("Download in the background"), QString()}) {
        DownloadProgressDialog dialog;
        dialog.setProgress(0.4);
        clickWhileShown(dialog, button);
        EXPECT_FALSE(dialog.isVisible()) << button.toStdString();
        EXPECT_EQ(dialog.percentText(), QStringLiteral("40%")) << "the progress is left as it was";
    }
}

// The end dialog carries its success text; the failure texts the panel sets replace it, a long one wrapping into a
// taller message; OK and the cross close it.
TEST_F(FaceModuleDialogs, TheEndDialogTakesTheFailureTexts)
{
    DownloadFinishDialog success(window, IconType::Success);
    EXPECT_EQ(success.message(), QStringLiteral("The face detection module was successfully installed."));
    int const successHeight = success.messageHeight();
    EXPECT_GT(successHeight, 0);

    QString const failures[] = {
        QCoreApplication::translate(
            "NeedDownloadDialog",
            "Download failed. Please check your network connection and try again. Error code: 0x%1.")
            .arg(2, 0, 16),
        QCoreApplication::translate("DownloadFinishDialog",
                                    "Not enough free disk space to complete this installation."),
        QCoreApplication::translate("DownloadFinishDialog", "Failed to install the face detection module."),
    };
    for (QString const& text : failures) {
        DownloadFinishDialog failure(window, IconType::Failure);
        failure.setMessage(text);
        EXPECT_EQ(failure.message(), text);
        EXPECT_GT(failure.messageHeight(), 0);
        clickWhileShown(failure, QStringLiteral("OK"));
        EXPECT_FALSE(failure.isVisible());
    }

    DownloadFinishDialog longer(window, IconType::Failure);
    QString const longText = failures[0] + QLatin1Char(' ') + failures[1] + QLatin1Char(' ') + failures[2];
    longer.setMessage(longText);
    EXPECT_GT(longer.messageHeight(), successHeight * 2) << "the long text wraps onto more lines";
    clickWhileShown(longer, QString());
    EXPECT_FALSE(longer.isVisible());
}

} // namespace face_module_dialogs_test
