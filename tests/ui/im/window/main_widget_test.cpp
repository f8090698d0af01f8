// The messaging window's content on a real engine: a click on B opens its top panel, history and (linked only) the
// send box; Enter sends to the service, a long text as several pieces; B's new message brings B to the top; the
// handle collapses the list; the contact menu leads to the contact book over it and on to the add dialog; the top
// panel's edit and call buttons.

#include "core/facade/calls.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/window/window_fixture.h"
#include "ui/im/chat/chat_text_edit.h"
#include "ui/im/chat/send_text_message.h"
#include "ui/im/contact_book/contact_bar.h"
#include "ui/im/contact_book/contact_book_dialog.h"
#include "ui/im/contact_list/contact_menu.h"
#include "ui/im/contacts/contact_list_resize_widget.h"
#include "ui/im/dialogs/add_contact_dialog.h"
#include "ui/im/dialogs/edit_contact_dialog.h"
#include "ui/im/top_panel/top_panel_widget.h"
#include "ui/im/video_preview/video_preview.h"
#include "ui/im/widgets/come_out_text.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class MainWidgetTest : public WindowFixture
{
protected:
    // The past day's page of B's history, newest first as the service sends it.
    static QJsonArray bsHistory()
    {
        // The messages fall at 09:30, 09:35 and 09:40 of one local day. The page lists them newest
        // first and chatTexts() gives them oldest first, so the test expects the reverse of this
        // order.
        QDateTime const day(QDate(2026, 5, 4), QTime(9, 30), Qt::LocalTime);
        return QJsonArray{historyMessage("103", "See you at the stream tonight", day.addSecs(600), kMeUserId),
                          historyMessage("102", "Sure, the link is in the invite", day.addSecs(300)),
                          historyMessage("101", "Are we still on for the rehearsal?", day)};
    }
};

TEST_F(MainWidgetTest, ClickingAContactOpensItsChatWithTheSendBoxOnlyWhenLinked)
{
    // The answer is set up before the window opens, so it is in place when the click on B asks for
    // the history.
    answerHistory(kBChannel, {Page{bsHistory(), true}});
    ASSERT_NO_FATAL_FAILURE(openWindow());
    EXPECT_FALSE(main()->sendBox()->isVisible()) << "no chat is open yet";

    // An ASSERT inside a helper returns from that helper only; this wrapper makes the test stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(clickRow(kB));
    // clickRow() waits only until B is the current contact; the history comes later and needs its
    // own wait.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return chatTexts().size() == 3; }));
    EXPECT_EQ(chatTexts(), (QStringList{"Are we still on for the rehearsal?", "Sure, the link is in the invite",
                                        "See you at the stream tonight"}));
    EXPECT_EQ(main()->topPanel()->contact(), contactB());
    EXPECT_TRUE(main()->topPanel()->isVisible());
    EXPECT_TRUE(main()->sendBox()->isVisible());

    struct Case
    {
        int contact;
        bool sendBox;
    };
    // The linked contact comes last, so the send box has to come back after four chats that hide
    // it.
    for (Case const& c : {Case{kPendingIn, false}, Case{kPendingOut, false}, Case{kDeclined, false},
                          Case{kBanned, false}, Case{kOffline, true}}) {
        ASSERT_NO_FATAL_FAILURE(clickRow(c.contact));
        EXPECT_EQ(main()->topPanel()->contact()->id(), c.contact);
        EXPECT_EQ(main()->sendBox()->isVisible(), c.sendBox) << c.contact;
    }

    // A request that becomes linked gets its send box at once.
    ASSERT_NO_FATAL_FAILURE(clickRow(kPendingIn));
    // The chat stays open while its status changes; no second click is needed for the box to
    // appear.
    ASSERT_TRUE(changeStatus(kPendingIn, "linked"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return main()->sendBox()->isVisible(); }));
}

TEST_F(MainWidgetTest, EnterSendsToTheServiceAndALongTextGoesAsThreePieces)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(clickRow(kB));
    ui::im::ChatTextEdit* const edit = main()->sendBox()->edit();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("On my way"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The counts passed to waitForSent() are totals for the whole test: 1 here, then 4 after the
    // three pieces of the long text.
    ASSERT_TRUE(waitForSent("send_message_to_channel", 1));
    EXPECT_EQ(sentOf("send_message_to_channel").front().value("channel").toString(), kBChannel);
    EXPECT_EQ(sentOf("send_message_to_channel").front().value("text").toString(), "On my way");
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    // value(0) gives an empty string while the chat has no rows, so polling too early just fails
    // to match.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return chatTexts().value(0) == "On my way"; }));

    // 2500 characters of words: three messages, none over the limit, no word split.
    QString words;
    // Each word takes five characters with its space, as in "w007 ", so 500 words make exactly
    // 2500. Since 205 words with the 204 spaces between them fill 1024, two pieces hold at most
    // 410 whole words and a third is needed.
    for (int i = 0; words.size() < 2500; ++i)
        words += QStringLiteral("w%1 ").arg(i % 1000, 3, 10, QLatin1Char('0'));
    words.truncate(2500);
    edit->setPlainText(words);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitForSent("send_message_to_channel", 4));
    std::vector<QJsonObject> const sent = sentOf("send_message_to_channel");
    ASSERT_EQ(sent.size(), 4u);
    QStringList pieces;
    // Index 0 is the short message sent before; the pieces start at 1.
    for (size_t i = 1; i < sent.size(); ++i) {
        QString const text = sent[i].value("text").toString();
        EXPECT_LE(text.size(), 1024);
        pieces << text;
    }
    // Joining with one space gives the text back only if the cuts fall between words, each cut
    // drops just the space there, and the pieces arrive in order. trimmed() takes off the space
    // after the last word.
    EXPECT_EQ(pieces.join(' '), words.trimmed());

    // Blank text sends nothing.
    edit->setPlainText(QStringLiteral("   \n  "));
    QTest::keyClick(edit, Qt::Key_Return);
    // Four rows are the short message and the three pieces; a blank message sent would be a fifth.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return chatTexts().size() == 4; }));
    EXPECT_EQ(sentOf("send_message_to_channel").size(), 4u);
}

TEST_F(MainWidgetTest, BsNewMessageMovesBToTheTopOfTheList)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    QDateTime const at = QDateTime::currentDateTimeUtc();
    // Another contact is brought to the top first, so B's later message has to move B up whatever
    // the starting order was. Its time is five seconds later, which makes it the newest.
    ASSERT_TRUE(pushMessage("chat-12", "u12", "first", 300, at));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return listedIds().value(0) == kOffline; }));
    ASSERT_TRUE(pushFromB("me next", 301, at.addSecs(5)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return listedIds().value(0) == kB; }));
    EXPECT_EQ(listedIds().value(1), kOffline);
}

TEST_F(MainWidgetTest, DraggingTheHandlePastHalfTheAvatarWidthCollapsesListAndBar)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    // The point of the drag is measured in the contact list's own coordinates, so x is the width
    // the list would be left with.
    int const half = main()->contactList()->avatarOnlyWidthHint() / 2;
    struct Case
    {
        int x;
        bool minimized;
    };
    // The limit itself does not collapse: with a hint of 60, 29 collapses the list and 30 does
    // not. The expected state changes from one case to the next, so each drag after the first has
    // to undo the one before.
    for (Case const& c : {Case{half - 1, true}, Case{half, false}, Case{2, true}, Case{half + 40, false}}) {
        dragHandleTo(QPoint(c.x, 20));
        EXPECT_EQ(main()->isLeftPanelMinimized(), c.minimized) << c.x;
        EXPECT_EQ(main()->contactList()->isMinimizedMode(), c.minimized) << c.x;
    }
    dragHandleTo(QPoint(2, 20));
    ASSERT_TRUE(main()->isLeftPanelMinimized());
    // After the whole-number division, half * 2 is the avatar-only hint, or one less when the hint
    // is odd.
    EXPECT_LT(main()->contactList()->width(), half * 2);
}

TEST_F(MainWidgetTest, TheContactMenuLeadsToTheBookOverItAndOnToTheAddDialog)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    std::vector<QString> seen;
    // Writes down which dialog is on top at this moment. With no dialog the casts all give null
    // and the entry is "none".
    auto note = [&] {
        ui::common::DialogWidget* const dialog = shownDialog();
        if (dynamic_cast<ui::im::ContactMenu*>(dialog))
            seen.push_back("menu");
        else if (dynamic_cast<ui::im::ContactBookDialog*>(dialog))
            seen.push_back("book");
        else if (dynamic_cast<ui::im::AddContactDialog*>(dialog))
            seen.push_back("add");
        else
            seen.push_back(dialog ? "other" : "none");
    };
    // Queued before the menu is asked for, because that emit returns only once the menu is closed.
    // For the same reason the locals captured by reference are still alive when the steps run.
    whileDialogShows([&] {
        test_support::eventuallyRunningEvents([&] { return shownDialog() != nullptr; });
        note();
        auto* const menu = dynamic_cast<ui::im::ContactMenu*>(shownDialog());
        if (!menu)
            return;
        // The menu's entry opens the book inside its own slot, so the book shows over the still open menu.
        QTimer::singleShot(0, controller.get(), [&] {
            test_support::eventuallyRunningEvents(
                [&] { return dynamic_cast<ui::im::ContactBookDialog*>(shownDialog()) != nullptr; });
            note();
            auto* const book = dynamic_cast<ui::im::ContactBookDialog*>(shownDialog());
            if (!book)
                return;
            // One level deeper, in the same way: this has to be queued before the emit below,
            // which waits until the add dialog ends.
            QTimer::singleShot(0, controller.get(), [&] {
                test_support::eventuallyRunningEvents(
                    [&] { return dynamic_cast<ui::im::AddContactDialog*>(shownDialog()) != nullptr; });
                note();
                // Ends the add dialog's nested loop; without it the emit that opened the dialog
                // would not return.
                if (ui::common::DialogWidget* const add = shownDialog())
                    add->reject();
            });
            // When this returns the add dialog is gone, so the next note finds the book on top
            // again.
            emit book->buttonAddNewContactClicked();
            note();
            book->reject();
        });
        emit menu->requiredShowContactBook();
        note();
        menu->reject();
    });
    emit main()->contactBar()->requiredShowContactMenu();
    note();
    // The first three entries are written on the way in, each from a deeper nested loop; the last
    // three on the way out, as each emit returns.
    EXPECT_EQ(seen, (std::vector<QString>{"menu", "book", "add", "book", "menu", "none"}));
}

TEST_F(MainWidgetTest, TheTopPanelEditsTheContactAndTogglesItsCall)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(clickRow(kB));
    bool editing = false;
    whileDialogShows([&] {
        editing = test_support::eventuallyRunningEvents(
            [&] { return dynamic_cast<ui::im::EditContactDialog*>(shownDialog()) != nullptr; });
        // Whatever dialog is shown gets closed, even a wrong one, so that the emit below returns
        // and the test can report the failure.
        if (ui::common::DialogWidget* const dialog = shownDialog())
            dialog->reject();
    });
    // Returns only after the steps above have closed the dialog, so editing holds its result by
    // the next line.
    emit main()->topPanel()->needEditContact(kB);
    EXPECT_TRUE(editing);
    EXPECT_EQ(shownDialog(), nullptr);

    // The call button starts the call, and ends it while it runs; an id no longer listed does nothing.
    emit main()->topPanel()->callButtonClicked(kB);
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return messaging().callState(kB) == core::facade::Messaging::CallWaiting; }));
    // Sent between the start and the end of B's call; the next click still has a running call to
    // end.
    emit main()->topPanel()->callButtonClicked(4242);
    emit main()->topPanel()->callButtonClicked(kB);
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return messaging().callState(kB) == core::facade::Messaging::CallFinished; }));
    EXPECT_TRUE(main()->callOutcomeBanner()->text().isEmpty()) << "a call hung up here is no failure";
}

// The banner over the chat tells how the open contact's last call ended, as the preview reports it.
TEST_F(MainWidgetTest, TheBannerTellsACallsOutcomeAndClearsForTheNext)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(clickRow(kB));
    struct Case
    {
        int state;
        int status;
        char const* text;
    };
    // The order matters: each outcome replaces the text before it, NoCall clears "Failed", and
    // Connecting leaves the banner empty.
    Case const cases[] = {
        {core::facade::CallView::Ended, core::facade::CallView::Declined, "Call Declined"},
        {core::facade::CallView::Ended, core::facade::CallView::NoAnswer, "No Answer"},
        {core::facade::CallView::Ended, core::facade::CallView::Failed, "Failed"},
        {core::facade::CallView::NoCall, core::facade::CallView::NoError, ""},
        {core::facade::CallView::Connecting, core::facade::CallView::NoError, ""},
    };
    for (Case const& c : cases) {
        // The preview's signal is emitted by hand, so no call is placed, and the banner has to
        // hold its text as soon as the emit returns.
        emit main()->videoPreview()->videoCallStateChanged(c.state, c.status);
        EXPECT_EQ(main()->callOutcomeBanner()->text(), QString::fromLatin1(c.text)) << c.status;
    }
}

} // namespace
} // namespace im_test
