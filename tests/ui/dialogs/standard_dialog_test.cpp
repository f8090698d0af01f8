/*
 * Answers StandardDialog and the ready-made message dialogs the way a user would and checks what
 * each call returns. A modal call blocks the test, so the steps that answer it are handed over
 * first, through runModal or whileWaiting, and run while the call waits. What they see of the open
 * dialog goes into locals captured by reference, which are checked once the call has returned.
 * Those steps must end by closing the dialog, except where it is meant to close by itself.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/check_box.h"
#include "ui/dialogs/message_dialogs.h"
#include "ui/dialogs/standard_dialog.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QThread>

VZ_USE_TEST_MAIN(interface_application);

namespace standard_dialog_test {

using namespace dialog_kit;
using ui::dialogs::StandardDialog;

class StandardDialogTest : public DialogKitTest
{
};

// How a dialog with both buttons can be answered, and what each answer gives.
TEST_F(StandardDialogTest, EveryWayOutGivesItsResult)
{
    // The results are those of QDialog: 1 is Accepted and 0 is Rejected.
    struct Case
    {
        char const* name;
        std::function<void(StandardDialog&)> answer;
        int result;
    } const cases[] = {
        {"accept button", [](StandardDialog& d) { click(buttonWithText(d, QStringLiteral("Go"))); }, 1},
        {"reject button", [](StandardDialog& d) { click(buttonWithText(d, QStringLiteral("Stop"))); }, 0},
        {"close cross", [](StandardDialog& d) { click(textlessButton(d)); }, 0},
        {"Escape", [](StandardDialog& d) { press(&d, Qt::Key_Escape); }, 0},
        {"Return", [](StandardDialog& d) { press(&d, Qt::Key_Return); }, 1},
        {"Tab to the reject button, Space",
         [](StandardDialog& d) {
             // Backtab from Go has to land on Stop, so Stop comes just before Go in the focus
             // order. Space then presses the focused button, which gives 0.
             buttonWithText(d, QStringLiteral("Go"))->setFocus();
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
             ASSERT_EQ(QApplication::focusWidget(), buttonWithText(d, QStringLiteral("Stop")));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
         },
         0},
        {"Tab to the accept button, Return",
         [](StandardDialog& d) {
             buttonWithText(d, QStringLiteral("Stop"))->setFocus();
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             // An ASSERT inside a lambda leaves only the lambda, which therefore has to return
             // nothing.
             ASSERT_EQ(QApplication::focusWidget(), buttonWithText(d, QStringLiteral("Go")));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new dialog, so neither focus nor result carries over from the one
        // before.
        StandardDialog dialog(QStringLiteral("dialogs/warning"));
        dialog.setTitle(QStringLiteral("Replace the scene?"));
        dialog.setAcceptButtonText(QStringLiteral("Go"));
        dialog.setRejectButtonText(QStringLiteral("Stop"));
        bool closed = false;
        EXPECT_EQ(runModal<StandardDialog>(dialog, c.answer, &closed), c.result);
        EXPECT_TRUE(closed) << "the answer closed the dialog";
    }
}

// A mandatory dialog is left only through its buttons: Escape does nothing, in a window of its own as over the
// main window.
TEST_F(StandardDialogTest, EscapeLeavesAMandatoryDialogOpen)
{
    for (bool inMainWindow : {false, true}) {
        SCOPED_TRACE(inMainWindow ? "over the main window" : "own window");
        StandardDialog dialog(QStringLiteral("dialogs/warning"));
        dialog.setAcceptButtonText(QStringLiteral("Go"));
        dialog.setMandatory(true);
        // Starts as false, so the check also fails when the steps never get as far as the Escape.
        bool openAfterEscape = false;
        whileWaiting([&] {
            ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); }));
            press(&dialog, Qt::Key_Escape);
            // A close may be queued, so events run before the dialog is looked at. Without this, a
            // dialog that Escape was about to close would still count as open.
            QApplication::processEvents();
            openAfterEscape = dialog.isVisible();
            click(buttonWithText(dialog, QStringLiteral("Go")));
        });
        int const result = inMainWindow ? dialog.showInMainWindow(-1) : dialog.showDialog(-1);
        EXPECT_TRUE(openAfterEscape);
        EXPECT_EQ(result, QDialog::Accepted);
    }
}

// A button's click handling runs to its end with the dialog still open: the close is queued behind it.
TEST_F(StandardDialogTest, TheDialogClosesOnlyAfterTheClickHandlingHasReturned)
{
    StandardDialog dialog(QStringLiteral("dialogs/warning"));
    dialog.setAcceptButtonText(QStringLiteral("Go"));
    bool visibleAfterClick = false;
    int const result = runModal<StandardDialog>(dialog, [&](StandardDialog& d) {
        click(buttonWithText(d, QStringLiteral("Go")));
        // Read straight after the click with no events run in between, so a queued close is still
        // pending here. A close made directly by the click would give false.
        visibleAfterClick = d.isVisible();
    });
    EXPECT_TRUE(visibleAfterClick);
    EXPECT_EQ(result, QDialog::Accepted);
}

// A text that is set and then emptied must leave the dialog as if it had never had an accept
// button, for the mouse and for Return alike.
TEST_F(StandardDialogTest, ATitleOnlyDialogHasTheCrossAloneAndReturnDoesNotAcceptIt)
{
    StandardDialog dialog(QStringLiteral("dialogs/warning"));
    dialog.setTitle(QStringLiteral("Saved"));
    dialog.setAcceptButtonText(QStringLiteral("Go"));
    dialog.setAcceptButtonText(QString());
    int const result = runModal<StandardDialog>(dialog, [](StandardDialog& d) {
        // Hidden buttons remain children of the dialog, so only the visible ones are counted. The
        // one left is the close cross.
        int visibleButtons = 0;
        for (auto* const button : d.findChildren<ui::controls::FlatButton*>())
            visibleButtons += button->isVisible() ? 1 : 0;
        EXPECT_EQ(visibleButtons, 1) << "an emptied button text hides the button again";
        EXPECT_FALSE(d.findChild<ui::controls::CheckBox*>()->isVisible());
        EXPECT_FALSE(d.dontShowAgain());
        press(&d, Qt::Key_Return);
        // Gives a queued close the chance to happen, so that a dialog still visible afterwards
        // really ignored Return.
        QApplication::processEvents();
        EXPECT_TRUE(d.isVisible()) << "nothing to accept with";
        click(textlessButton(d));
    });
    EXPECT_EQ(result, QDialog::Rejected);
}

// Links are drawn in the light blue, and the message without its links in the theme's text colour.
TEST_F(StandardDialogTest, LinksOfTheMessageAreLightBlue)
{
    StandardDialog dialog(QStringLiteral("dialogs/warning"));
    dialog.setMessage(QStringLiteral("<a href=\"https://help.example.org\">Read the guide to the cameras</a>"));
    // The dialog is not shown in this test, so it is sized by hand. expandedTo takes the larger
    // value of each dimension: 400 x 100 would become 400 x 150.
    dialog.resize(dialog.sizeForPresenter().expandedTo(QSize(300, 150)));
    QLabel* message = nullptr;
    // In a dialog that is not shown, isVisible is false for every label. isHidden still tells
    // which labels were hidden themselves.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->isHidden())
            message = label;
    ASSERT_NE(message, nullptr);
    QImage const shot = picture(dialog);
    // Only the label's own area is searched, so blue elsewhere in the dialog does not count.
    QRect const area(message->geometry());
    bool blue = false;
    for (int y = area.top(); y <= area.bottom() && !blue; ++y)
        for (int x = area.left(); x <= area.right() && !blue; ++x) {
            // The stroke cores of the link reach its colour; antialiased edges only come near it.
            QColor const p = shot.pixelColor(x, y);
            // Each channel may be off by up to 23, so red passes from 0 to 46, green from 169 to
            // 215 and blue from 232 up.
            blue = std::abs(p.red() - 0x17) < 24 && std::abs(p.green() - 0xc0) < 24 && std::abs(p.blue() - 0xff) < 24;
        }
    EXPECT_TRUE(blue) << "the link's colour is drawn";
    QSignalSpy links(&dialog, &StandardDialog::linkActivated);
    // Emitted by hand, which tests the connection from label to dialog without having to hit the
    // link's text.
    emit message->linkActivated(QStringLiteral("https://help.example.org"));
    EXPECT_EQ(links.count(), 1) << "the label's links reach the dialog's signal";
}

// The functions tested here make their dialogs themselves, so the steps find the open one through
// shownDialog.
class MessageDialogs : public DialogKitTest
{
};

// The box and the answer are independent: in the third case the cross gives false, yet the tick is
// still written as true.
TEST_F(MessageDialogs, TheDeleteDialogWritesItsBoxThroughThePointerHoweverItCloses)
{
    struct Case
    {
        char const* name;
        bool tick;
        bool byDelete;
        bool result;
    } const cases[] = {
        {"unticked, Delete", false, true, true},
        {"ticked, Delete", true, true, true},
        {"ticked, close cross", true, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        bool dontShow = !c.tick; // the opposite, so that a write shows
        whileWaiting([&] {
            // There is no dialog before the call has made one, and the ASSERT keeps the next line
            // from dereferencing null.
            ASSERT_TRUE(waitFor([] { return shownDialog<StandardDialog>() != nullptr; }));
            StandardDialog& dialog = *shownDialog<StandardDialog>();
            auto* const box = dialog.findChild<ui::controls::CheckBox*>();
            EXPECT_TRUE(box->isVisible()) << "offered with a pointer";
            EXPECT_TRUE(buttonWithText(dialog, QStringLiteral("Cancel"))->isVisible());
            box->setChecked(c.tick);
            click(c.byDelete ? buttonWithText(dialog, QStringLiteral("Delete")) : textlessButton(dialog));
        });
        EXPECT_EQ(ui::dialogs::showDeleteDialog(QStringLiteral("Delete the scene?"), &dontShow), c.result);
        EXPECT_EQ(dontShow, c.tick);
    }

    // Starts as true, so the check below passes only if the steps ran and found the box hidden.
    bool offered = true;
    whileWaiting([&] {
        ASSERT_TRUE(waitFor([] { return shownDialog<StandardDialog>() != nullptr; }));
        StandardDialog& dialog = *shownDialog<StandardDialog>();
        offered = dialog.findChild<ui::controls::CheckBox*>()->isVisible();
        press(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(ui::dialogs::showDeleteDialog(QStringLiteral("Delete the scene?"), nullptr));
    EXPECT_FALSE(offered) << "no box without a pointer";
}

// Without a button the warning closes itself after its time, as rejected; with "OK" the button accepts.
TEST_F(MessageDialogs, TheWarningClosesItselfAfterItsTimeAndOkAcceptsIt)
{
    QElapsedTimer clock;
    clock.start();
    // No steps are handed over for this call, so it has to end by itself.
    EXPECT_FALSE(ui::dialogs::showWarningDialog(QStringLiteral("Camera"), QStringLiteral("Unplugged"), false, 2));
    // The bound is 100 ms below the 2 seconds asked for, which is the 5 % that a coarse Qt timer
    // may be early.
    EXPECT_GE(clock.elapsed(), 1900);

    whileWaiting([] {
        ASSERT_TRUE(waitFor([] { return shownDialog<StandardDialog>() != nullptr; }));
        click(buttonWithText(*shownDialog<StandardDialog>(), QStringLiteral("OK")));
    });
    EXPECT_TRUE(ui::dialogs::showWarningDialog(QString(), QStringLiteral("Unplugged"), true, -1));

    // A value no count can give, so steps that never ran are not taken for a dialog without
    // buttons.
    int buttons = -1;
    whileWaiting([&] {
        ASSERT_TRUE(waitFor([] { return shownDialog<StandardDialog>() != nullptr; }));
        StandardDialog& dialog = *shownDialog<StandardDialog>();
        buttons = 0;
        for (auto* const button : dialog.findChildren<ui::controls::FlatButton*>())
            buttons += button->isVisible() ? 1 : 0;
        click(textlessButton(dialog));
    });
    ui::dialogs::showWarningDialog(QStringLiteral("Unplugged"));
    EXPECT_EQ(buttons, 1) << "the message alone has only the close cross";
}

// The first and third cases differ only in what is clicked, so the result follows the button and
// not the install flag. The flag chooses the button's text.
TEST_F(MessageDialogs, TheNewVersionOfferIsTrueOnlyForItsButton)
{
    struct Case
    {
        bool install;
        char const* button;
        bool byButton;
    } const cases[] = {
        {true, "Install Update", true}, {false, "Download Update", true}, {true, "Install Update", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.button);
        QString title;
        whileWaiting([&] {
            ASSERT_TRUE(waitFor([] { return shownDialog<StandardDialog>() != nullptr; }));
            StandardDialog& dialog = *shownDialog<StandardDialog>();
            // The label is found by its first words, so a wrong version number still reaches the
            // comparison below and shows up there.
            for (QLabel* label : dialog.findChildren<QLabel*>())
                if (label->text().startsWith(QStringLiteral("A new update")))
                    title = label->text();
            auto* const button = buttonWithText(dialog, QString::fromLatin1(c.button));
            // Checked even when the cross is clicked, so the button's text is tested in every
            // case.
            ASSERT_NE(button, nullptr);
            click(c.byButton ? button : textlessButton(dialog));
        });
        EXPECT_EQ(ui::dialogs::misc::showNewVersionDialog(QStringLiteral("99.0"), c.install), c.byButton);
        EXPECT_EQ(title, QStringLiteral("A new update is available: version 99.0"));
    }
}

TEST_F(MessageDialogs, TheExtensionErrorLinksToTheHelpPage)
{
    // Its icon is a resource picture, drawn through the shared store that the start-up makes.
    ui::common::initSvgIconRendererChacher();
    QString message;
    int iconStates = 0;
    int cogPixels = 0;
    whileWaiting([&] {
        ASSERT_TRUE(waitFor([] { return shownDialog<StandardDialog>() != nullptr; }));
        StandardDialog& dialog = *shownDialog<StandardDialog>();
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("<a href")))
                message = label->text();
        // Without an icon both counts stay 0, and the checks after the call fail instead of a null
        // pointer being used.
        if (ui::controls::SvgIconWidget* const icon = ownIcon(dialog)) {
            iconStates = icon->availableStateCount();
            QImage const shot = picture(*icon);
            // The cog is the program's accent blue, the same in both themes.
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    cogPixels += shot.pixel(x, y) == qRgb(0x40, 0x94, 0xF7);
        }
        click(textlessButton(dialog));
    });
    ui::dialogs::misc::showExtensionDriverError();
    // Torn down only after the modal call has returned, since the icon is drawn from the store
    // while the dialog is up.
    ui::common::deinitSvgIconRendererChacher();
    // Only the end of the tag and the text after it are fixed here, so the address itself can
    // change. The two checks below catch a placeholder left in place and an empty address.
    EXPECT_TRUE(message.contains(QStringLiteral("\">Click here</a> to learn possible solutions. ")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("%1")));
    EXPECT_FALSE(message.contains(QStringLiteral("href=\"\""))) << "the address is filled in";
    EXPECT_EQ(iconStates, 1) << "the cog resource is there and in the multi-state icon format";
    // In whole numbers 576 / 5 is 115, so at least 116 pixels must have exactly the accent colour.
    // Blended edge pixels do not count.
    EXPECT_GT(cogPixels, 24 * 24 / 5) << "and it is drawn";
}

TEST_F(MessageDialogs, RestoringTheContextOnAThreadWithoutOneChangesNothing)
{
    QThread thread;
    bool ran = false;
    // A lambda connected without a context object runs in the thread that emits the signal.
    // QThread emits started from the new thread, so the call is made there and not on the test's
    // thread.
    QObject::connect(&thread, &QThread::started, [&] {
        ui::dialogs::comebackCurrentContext();
        ran = true;
        // The default run enters an event loop, so without quit the wait below would never return.
        QThread::currentThread()->quit();
    });
    thread.start();
    // Once wait has returned the thread is finished, so ran can be read without a lock.
    thread.wait();
    EXPECT_TRUE(ran);
    // The same call on the test's own thread, where coming back from it is all that is asked.
    ui::dialogs::comebackCurrentContext();
}

} // namespace standard_dialog_test
