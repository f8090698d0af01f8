// The messaging window's controller on a real engine: the sign-in it asks for first, the account details it asks
// for, the geometry and the collapsed list it keeps across a restart (a damaged geometry included), Escape, a
// sign-out while it is shown or while one of its dialogs waits, and the lost connection.

#include "core/facade/service.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/window/window_fixture.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/controls/plain_text.h"
#include "ui/im/contact_book/contact_bar.h"
#include "ui/im/dialogs/required_info_dialog.h"
#include "ui/im/top_panel/top_panel_widget.h"

#include <QSignalSpy>

#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class ImWindowTest : public WindowFixture
{
};

// The values the window keeps, read and written as any object of the settings tree does.
class StoredWindowState : public ui::common::AppSettingsObject
{
public:
    // Bound to the window's own settings group, so getValue() and setValue() reach the same values
    // as the controller. Loading and saving do nothing, as this object keeps no copy of them.
    StoredWindowState() { initFromUIRoot(QStringLiteral("im_window_settings")); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

TEST_F(ImWindowTest, ShowAsksForTheSignInFirstAndShowsNothingWithoutIt)
{
    // signInOnOffer is still false, so the offer only counts itself and signs nobody in, which
    // plays the user's cancel.
    makeController();
    QSignalSpy showed(controller.get(), &ui::im::ImWindow::windowShowed);

    // The user cancels the sign-in: no window is made.
    controller->show();
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(controller->widget(), nullptr);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(showed.count(), 0);

    // The user signs in through the offer: the window comes.
    signInOnOffer = true;
    // The sign-in happens inside this call, through the offer, and the same call goes on to make
    // and show the window; no second show() is needed.
    controller->show();
    EXPECT_EQ(offers, 2);
    ASSERT_TRUE(signedInByOffer);
    ASSERT_NE(controller->widget(), nullptr);
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(showed.count(), 1);

    // Signed in, nothing is offered any more.
    controller->hide();
    // The window exists already, so this show only brings it back: windowShowed comes again but
    // the count of offers stays at 2.
    controller->show();
    EXPECT_EQ(offers, 2);
    EXPECT_EQ(showed.count(), 2);
}

TEST_F(ImWindowTest, AnAccountLackingDetailsGetsTheDialogAndCancelHidesTheWindow)
{
    // The empty last name is what the account lacks. The rule has to stand before signIn(), so
    // that the contact list is answered with this account.
    addRules(QJsonArray{QJsonObject{
        {"command", "get_contact_list"},
        {"result", QJsonObject{{"status", "success"},
                               {"data", QJsonObject{{"revision", 1},
                                                    {"my_contact", ownAccount("me@example.com", "Ann", "", "me", true)},
                                                    {"contact_list", contacts()}}}}}}});
    ASSERT_TRUE(signIn());
    makeController();
    QSignalSpy hidden(controller.get(), &ui::im::ImWindow::windowHidded);
    bool asked = false;
    // Needs the controller as the timer's context, and has to be queued before show(), which does
    // not return while the dialog waits in its nested loop.
    whileDialogShows([&] {
        asked = test_support::eventuallyRunningEvents(
            [&] { return dynamic_cast<ui::im::RequiredInfoDialog*>(shownDialog()) != nullptr; });
        if (ui::common::DialogWidget* const dialog = shownDialog())
            dialog->reject();
    });
    controller->show();
    EXPECT_TRUE(asked);
    // Cancelling hides the window but does not destroy it.
    ASSERT_NE(controller->widget(), nullptr);
    EXPECT_FALSE(controller->widget()->isVisible());
    EXPECT_GE(hidden.count(), 1);
}

TEST_F(ImWindowTest, GeometryAndCollapsedListSurviveARestart)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    // Points become pixels through ratio(): at 96 dots per inch, 820 by 640 gives 1093 by 853.
    QRect const placed(QPoint(40, 30), QSize(820, 640) * ratio());
    controller->widget()->setGeometry(placed);
    main()->setLeftPanelMinimized(true);
    settle();
    // Taken after the window has settled, so the later comparison uses the size it really had and
    // not the one asked for.
    QRect const before = controller->widget()->geometry();
    // Ends the first window's life; its state has to be in the store from here on.
    controller.reset();

    // What the store holds now, as any reader of it sees it.
    {
        StoredWindowState stored;
        EXPECT_FALSE(stored.getValue(QStringLiteral("window_geometry")).toByteArray().isEmpty());
        EXPECT_TRUE(stored.getValue(QStringLiteral("left_panel_is_minimized")).toBool());
    }

    // A second controller makes its window hidden for a selection, and reads both back.
    makeController();
    // The sign-in from openWindow() still holds for the new controller. Selecting makes the window
    // without showing it, so the restored state can be checked before show() has run.
    controller->selectContact(contactB());
    ASSERT_NE(controller->widget(), nullptr);
    EXPECT_FALSE(controller->widget()->isVisible());
    EXPECT_TRUE(main()->isLeftPanelMinimized());
    // The size is compared, not the position.
    EXPECT_EQ(controller->widget()->geometry().size(), before.size());
    controller->show();
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(main()->currentContact(), contactB()) << "the selection made while hidden is kept";
}

TEST_F(ImWindowTest, AGeometryThatCannotBeReadGivesTheDefaultPlacement)
{
    ASSERT_TRUE(signIn());
    struct Case
    {
        char const* name;
        QVariant stored;
    };
    // Two byte arrays that hold no usable geometry, and a value of another type altogether.
    Case const cases[] = {
        {"garbage", QByteArray("not a geometry at all")},
        {"cut short", QByteArray::fromHex("01d9d0cb00030000")},
        {"a number", 42},
    };
    for (Case const& c : cases) {
        {
            StoredWindowState stored;
            ASSERT_TRUE(stored.setValue(QStringLiteral("window_geometry"), c.stored)) << c.name;
            // QVariant::toBool() makes true of a text other than an empty one, "0" or "false", so
            // a plain conversion would collapse the list here; the test expects it open.
            ASSERT_TRUE(stored.setValue(QStringLiteral("left_panel_is_minimized"), QStringLiteral("not a bool")));
        }
        makeController();
        controller->show();
        ASSERT_NE(controller->widget(), nullptr) << c.name;
        EXPECT_TRUE(controller->isVisible()) << c.name;
        QSize const size = controller->widget()->size();
        EXPECT_GE(size.width(), controller->widget()->minimumSizeHint().width()) << c.name;
        EXPECT_GE(size.height(), controller->widget()->minimumSizeHint().height()) << c.name;
        EXPECT_FALSE(main()->isLeftPanelMinimized()) << c.name;
        // Each case needs a new controller, as the values are read when its window is made.
        // Whatever this one stores on its way out is overwritten by the next case.
        controller.reset();
    }
}

TEST_F(ImWindowTest, EscapeWithoutModifiersClearsTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        bool clears;
    };
    // The plain Escape comes last, so the loop ends with nothing selected and the check of the
    // send box after it holds.
    Case const cases[] = {
        {Qt::ShiftModifier, false},
        {Qt::ControlModifier, false},
        {Qt::NoModifier, true},
    };
    for (Case const& c : cases) {
        // Selects B anew for each case, so a case does not lean on what the one before left.
        controller->passToChat(contactB());
        ASSERT_EQ(main()->currentContact(), contactB());
        QTest::keyClick(controller->widget(), Qt::Key_Escape, c.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(main()->currentContact() == nullptr, c.clears) << int(c.modifiers);
        EXPECT_EQ(main()->contactList()->selectedContact() == nullptr, c.clears) << int(c.modifiers);
    }
    EXPECT_FALSE(main()->sendBox()->isVisible());
}

TEST_F(ImWindowTest, PassToChatBringsAMinimisedOrHiddenWindowBackAndOpensTheChat)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    QSignalSpy showed(controller.get(), &ui::im::ImWindow::windowShowed);
    struct Case
    {
        char const* name;
        std::function<void()> before;
        int shows;
    };
    // Each case starts from the visible window the one before left behind. For "shown" nothing is
    // done beforehand, and a window already in view is not announced again.
    Case const cases[] = {
        {"minimised", [&] { controller->widget()->showMinimized(); }, 1},
        {"hidden", [&] { controller->hide(); }, 1},
        {"shown", [] {}, 0},
    };
    for (Case const& c : cases) {
        // Without this B would still be selected from the case before, and the checks below would
        // prove nothing about passToChat().
        main()->selectContact(nullptr);
        c.before();
        // Signals from the preparation are dropped; only those from passToChat() count.
        showed.clear();
        controller->passToChat(contactB());
        EXPECT_TRUE(controller->isVisible()) << c.name;
        EXPECT_FALSE(controller->widget()->isMinimized()) << c.name;
        EXPECT_EQ(showed.count(), c.shows) << c.name;
        EXPECT_EQ(main()->currentContact(), contactB()) << c.name;
        EXPECT_EQ(main()->contactList()->selectedContact(), contactB()) << c.name;
    }
}

TEST_F(ImWindowTest, ClosingEmitsHiddenForTheCloseAndTheHide)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    QSignalSpy hidden(controller.get(), &ui::im::ImWindow::windowHidded);
    controller->widget()->close();
    // One close gives two signals, one for the close and one for the hide it causes, so a listener
    // has to cope with being told twice.
    EXPECT_EQ(hidden.count(), 2);
    EXPECT_FALSE(controller->isVisible());
    ASSERT_NE(controller->widget(), nullptr) << "closing keeps the window";
}

TEST_F(ImWindowTest, SignOutHidesTheWindowAndOffersTheSignIn)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    // openWindow() signs in directly and not through the offer, so the one offer counted below
    // comes from the sign-out.
    ASSERT_EQ(offers, 0);
    ASSERT_TRUE(facades().service().signOut());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !controller->widget()->isVisible(); }));
    EXPECT_EQ(offers, 1);
    EXPECT_FALSE(controller->isVisible());
}

TEST_F(ImWindowTest, SignOutWhileADialogWaitsEndsWithoutHarm)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    bool shown = false;
    // The sign-out happens inside the menu's nested loop, so the window is hidden while the emit
    // that opened the menu is still on the stack.
    whileDialogShows([&] {
        shown = test_support::eventuallyRunningEvents([&] { return shownDialog() != nullptr; });
        facades().service().signOut();
        test_support::eventuallyRunningEvents([&] { return !controller->widget()->isVisible(); });
        // The sign-out may have closed the dialog already, hence the check; one still open is
        // rejected so that the emit below can return.
        if (ui::common::DialogWidget* const dialog = shownDialog())
            dialog->reject();
    });
    emit main()->contactBar()->requiredShowContactMenu();
    EXPECT_TRUE(shown);
    EXPECT_EQ(offers, 1);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(shownDialog(), nullptr);

    // Signed in again, the window shows as before.
    signInOnOffer = true;
    // The sign-out left nobody signed in, so this show makes the offer again, and this time it
    // signs in.
    controller->show();
    EXPECT_TRUE(controller->isVisible());
}

// The name line of the top panel, where the connection's state shows while it is down.
QString topPanelName(ui::im::TopPanelWidget* panel)
{
    // Found by type and object name together. Without a match the result is an empty string, so a
    // comparison fails instead of reading through null.
    auto* const name = panel->findChild<ui::controls::PlainText*>(QStringLiteral("nameLabel"));
    return name ? name->text() : QString();
}

TEST_F(ImWindowTest, ALostConnectionDisablesTheListAndTheBarUntilItIsBack)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    // B's chat is opened so that the top panel has a contact's name for the connection text to
    // replace and to give back.
    ASSERT_NO_FATAL_FAILURE(clickRow(kB));
    EXPECT_TRUE(main()->contactBar()->isEnabled());
    EXPECT_TRUE(listView()->isEnabled());

    ASSERT_TRUE(dropSocket());
    // Both parts are waited for together, as the loss reaches the window through the event loop;
    // the name is read only after the window has settled.
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return !main()->contactBar()->isEnabled() && !listView()->isEnabled(); }));
    settle();
    EXPECT_EQ(topPanelName(main()->topPanel()), QStringLiteral("Connecting to server..."));
    EXPECT_TRUE(main()->topPanel()->isVisible());

    ASSERT_TRUE(restoreSocket());
    // The list and the bar come back without a new sign-in or click, and B's chat is still the
    // open one, so its name returns to the panel.
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return main()->contactBar()->isEnabled() && listView()->isEnabled(); }));
    settle();
    EXPECT_TRUE(topPanelName(main()->topPanel()).contains(QString::fromUtf8(kBName)));
}

} // namespace
} // namespace im_test
