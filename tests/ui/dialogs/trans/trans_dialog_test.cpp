/*
 * Opens the transition dialog for real and checks what it shows, what it hands back and how it
 * follows a theme switch. Most tests go through open(), which fills a new dialog from a
 * Transition, runs the test's lambda while the dialog is shown, and copies the picks back when the
 * result is 1. Inside the lambda, small lookups find the lists, the selector and the preview by
 * widget type, so that one can be driven and the others read. The theme test never shows its
 * dialog: it reads palette and labels directly, before and after the event loop runs.
 */
#include "libcore/video/transition/transition.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/trans/trans_fixture.h"
#include "ui/common/color_table.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/trans/dialog.h"
#include "ui/dialogs/trans/duration.h"
#include "ui/dialogs/trans/type_list.h"
#include "ui/dialogs/trans/type_preview.h"
#include "ui/dialogs/trans/type_preview_selector.h"

#include <QCoreApplication>

#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace trans_dialog_test {

using core::video::transition::Transition;
using core::video::transition::Type;
using std::chrono::milliseconds;
using namespace trans_test;
using ui::dialogs::trans::Dialog;

// Adds the opener's round trip and typed child lookups to the shared fixture. The lookups take the
// dialog as an argument because each dialog is a local of open() or of the test itself.
class TransDialog : public TransTest
{
protected:
    // As both openers do it: the dialog filled from the transition, shown, and on "Save" its values written back.
    int open(Transition& transition, std::function<void(Dialog&)> const& action)
    {
        // Lives on the stack beyond the modal run, so its getters can still be read once it has
        // closed.
        Dialog dialog;
        dialog.setHeader(QCoreApplication::translate("TransTab", "Select transition type"));
        dialog.setTransitionType(transition.type());
        dialog.setDuration(transition.duration());
        int const result = runModal<Dialog>(dialog, action);
        // Save gives 1, the other ways out give 0. With 0 the transition keeps the values it had
        // before the dialog opened.
        if (result == 1) {
            transition.setType(dialog.transitionType());
            transition.setDuration(dialog.duration());
        }
        return result;
    }

    static ui::controls::ComboBox* typeBox(Dialog& dialog)
    {
        // combo() searches below the owner it is given and dereferences it unchecked, so the
        // TypeList must exist. Going through the owner is what tells this box from the speed box.
        return combo(dialog.findChild<ui::dialogs::trans::TypeList*>());
    }
    static ui::controls::ComboBox* speedBox(Dialog& dialog)
    {
        return combo(dialog.findChild<ui::dialogs::trans::Duration*>());
    }
    static ui::dialogs::trans::TypePreviewSelector* selector(Dialog& dialog)
    {
        return dialog.findChild<ui::dialogs::trans::TypePreviewSelector*>();
    }
    static ui::dialogs::trans::TypePreview* preview(Dialog& dialog)
    {
        return dialog.findChild<ui::dialogs::trans::TypePreview*>();
    }
    static QString selectorText(Dialog& dialog)
    {
        // The search starts at the selector, which keeps the dialog's header and captions out of
        // it.
        return selector(dialog)->findChild<ui::controls::PlainText*>()->text();
    }

    static QStringList labels(Dialog& dialog)
    {
        QStringList texts;
        // isVisibleTo() asks about visibility relative to the dialog, so only labels hidden inside
        // it drop out, along with the empty ones.
        for (auto* const label : dialog.findChildren<ui::controls::PlainText*>())
            if (label->isVisibleTo(&dialog) && !label->text().isEmpty())
                texts << label->text();
        return texts;
    }

    // Stands for the opener's stored choice. Default-built it is a Crossfade, which the second
    // test counts on without setting it; gtest builds a new fixture for each test, so no values
    // carry over.
    Transition transition;
};

TEST_F(TransDialog, OpensWithTheTransitionsValuesAndSavesThemBackUntouched)
{
    transition.setType(Type::Random);
    transition.setDuration(milliseconds(1500));
    int const result = open(transition, [&](Dialog& dialog) {
        EXPECT_EQ(typeBox(dialog)->currentText(), "Random");
        EXPECT_EQ(selectorText(dialog), "Random");
        EXPECT_EQ(preview(dialog)->type(), Type::Random);
        EXPECT_EQ(speedBox(dialog)->currentText(), "1.5s");
        // The dialog was given 1500 ms, yet the preview stays at the 2000 ms it starts with.
        EXPECT_EQ(preview(dialog)->duration(), milliseconds(2000)) << "the preview keeps its own speed";
        // Header and captions are labels while Save and Cancel are buttons, so each text may be
        // found in either place.
        for (char const* text : {"Select transition type", "Transition", "Speed", "Save", "Cancel"}) {
            EXPECT_TRUE(labels(dialog).contains(QString::fromLatin1(text)) || buttonWithText(dialog, text)) << text;
        }
        click(buttonWithText(dialog, QStringLiteral("Save")));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(transition.type(), Type::Random);
    EXPECT_EQ(transition.duration(), milliseconds(1500));
}

// The list, the selector and the preview follow each other; the speed is the dialog's alone.
TEST_F(TransDialog, PicksInTheListAndOnTheArrowsMeetAndTheSpeedLeavesThePreview)
{
    int const result = open(transition, [&](Dialog& dialog) {
        chooseRow(typeBox(dialog), 0);
        EXPECT_EQ(dialog.transitionType(), Type::Cut);
        EXPECT_EQ(selectorText(dialog), "Cut");
        EXPECT_EQ(preview(dialog)->type(), Type::Cut);

        // The first of the pair is the left arrow. Cut heads the order, so stepping left wraps to
        // its last type, Split In Vertical.
        click(arrows(selector(dialog)).first);
        EXPECT_EQ(dialog.transitionType(), Type::SplitInVertical);
        EXPECT_EQ(typeBox(dialog)->currentText(), "Split In Vertical");
        EXPECT_EQ(preview(dialog)->type(), Type::SplitInVertical);

        // Rows run from 500 ms in steps of 500, so row 3 is 2000 ms and row 1 is 1000 ms. Ending
        // on row 1 leaves the dialog's speed different from the preview's 2000 ms; on row 3 the
        // two would be equal and the preview check would prove nothing.
        chooseRow(speedBox(dialog), 3);
        EXPECT_EQ(dialog.duration(), milliseconds(2000));
        chooseRow(speedBox(dialog), 1);
        EXPECT_EQ(dialog.duration(), milliseconds(1000));
        EXPECT_EQ(preview(dialog)->duration(), milliseconds(2000));
        EXPECT_EQ(transition.type(), Type::Crossfade) << "nothing reaches the opener's transition before Save";
        click(buttonWithText(dialog, QStringLiteral("Save")));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(transition.type(), Type::SplitInVertical);
    EXPECT_EQ(transition.duration(), milliseconds(1000));
}

// Every way out but Save discards the picks.
TEST_F(TransDialog, CancelTheCloseButtonAndEscapeDiscardThePicks)
{
    struct Way
    {
        char const* name;
        std::function<void(Dialog&)> leave;
    };
    Way const ways[] = {
        {"Cancel", [this](Dialog& dialog) { click(buttonWithText(dialog, "Cancel")); }},
        {"close button", [this](Dialog& dialog) { click(textlessButton(dialog)); }},
        {"Escape", [](Dialog& dialog) { press(&dialog, Qt::Key_Escape); }},
    };
    transition.setType(Type::WipeHorizontal);
    transition.setDuration(milliseconds(1000));
    for (Way const& way : ways) {
        // Set through runModal's last argument, which open() does not pass on; that is why the
        // dialog is filled and run here by hand.
        bool closed = false;
        Dialog dialog;
        dialog.setTransitionType(transition.type());
        dialog.setDuration(transition.duration());
        int const result = runModal<Dialog>(
            dialog,
            [&](Dialog& shown) {
                // Both picks differ from the starting values: Random against Wipe Horizontal, 500
                // ms against 1000 ms. A pick that leaked through would show in the checks at the
                // end of the loop.
                chooseRow(typeBox(shown), 1);
                chooseRow(speedBox(shown), 0);
                EXPECT_EQ(shown.transitionType(), Type::Random);
                way.leave(shown);
            },
            &closed);
        EXPECT_TRUE(closed) << way.name;
        EXPECT_EQ(result, 0) << way.name;
        // The same condition as in open(), so a way out that wrongly returned 1 would change the
        // transition as it would for a real opener.
        if (result == 1) {
            transition.setType(dialog.transitionType());
            transition.setDuration(dialog.duration());
        }
        EXPECT_EQ(transition.type(), Type::WipeHorizontal) << way.name;
        EXPECT_EQ(transition.duration(), milliseconds(1000)) << way.name;
    }
}

// The keyboard alone: the type list takes the focus by Tab, Space opens it, Down picks the next type, and Return
// saves.
TEST_F(TransDialog, TheKeyboardPicksATypeAndSaves)
{
    transition.setType(Type::Crossfade);
    int const result = open(transition, [&](Dialog& dialog) {
        ui::controls::ComboBox* const box = typeBox(dialog);
        // Ten tabs at most, so a list that cannot be reached ends in the assertion below and not
        // in an endless loop. With no focus widget yet, the key goes to the dialog itself.
        for (int tabs = 0; tabs < 10 && QApplication::focusWidget() != box; ++tabs) {
            QWidget* const focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : &dialog, Qt::Key_Tab);
            settle();
        }
        ASSERT_EQ(QApplication::focusWidget(), box) << "Tab reaches the type list";
        QTest::keyClick(box, Qt::Key_Space);
        settle();
        ASSERT_TRUE(box->isPopupVisible());
        // The key goes to the open list's view, not to the box. One Down both picks and closes:
        // from Crossfade it lands on Through Black, the next in the order, without a Return.
        QTest::keyClick(box->findChild<ui::controls::ComboBoxView*>(), Qt::Key_Down);
        settle();
        EXPECT_FALSE(box->isPopupVisible());
        EXPECT_EQ(dialog.transitionType(), Type::ThroughBlack);
        // Return in a list opens it; the dialog takes a Return no control takes.
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(transition.type(), Type::ThroughBlack);
}

// The header and the captions take the theme's text colour and title font, the ground its dark background, once
// the event loop has run after a switch.
TEST_F(TransDialog, AThemeSwitchRecoloursTheTextsAndTheGround)
{
    loadTheme(test_support::standardThemes()[0]);
    Dialog dialog;
    dialog.setHeader(QStringLiteral("Select transition type"));
    // Kept for the checks after the switch, where its colours are the old values to compare with.
    auto const night = application->themeManager()->currentTheme();
    QColor const nightText = night->text().normal(0);
    for (QString const& text : {QStringLiteral("Select transition type"), QStringLiteral("Speed")})
        for (auto* const label : dialog.findChildren<ui::controls::PlainText*>())
            if (label->text() == text) {
                EXPECT_EQ(label->textColor(), nightText) << text.toStdString();
                EXPECT_EQ(label->font(), night->titleFont()) << text.toStdString();
            }
    EXPECT_EQ(dialog.palette().color(QPalette::Window), night->backgroundDark());

    application->themeManager()->load(ui::common::theme::standardThemePath(test_support::standardThemes()[1].theme));
    auto const day = application->themeManager()->currentTheme();
    // If both themes had the same ground, the next two palette checks could not tell a pending
    // switch from one already applied.
    ASSERT_NE(day->backgroundDark(), night->backgroundDark());
    EXPECT_EQ(dialog.palette().color(QPalette::Window), night->backgroundDark()) << "queued";
    // Delivers the pending update. Until here the dialog still has the old ground, so code that
    // reads its colours right after load() sees the previous theme.
    QApplication::processEvents();
    EXPECT_EQ(dialog.palette().color(QPalette::Window), day->backgroundDark());
    for (auto* const label : dialog.findChildren<ui::controls::PlainText*>())
        if (label->text() == QStringLiteral("Transition")) {
            EXPECT_EQ(label->textColor(), day->text().normal(0));
        }
}

} // namespace trans_dialog_test
