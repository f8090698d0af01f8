// The chat's top panel on a real engine signed in to the stand-ins: the connecting state, the presence line of
// each contact status, the call's waiting and ended lines, the menu entries by status and what each entry sends,
// the delete question as plain text, and a name of any length kept to the panel's width.

#include "tests/support/test_main.h"
#include "tests/ui/im/top_panel/top_panel_fixture.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace im_top_panel_test {

class TopPanelOnEngine : public TopPanelFixture
{
};

TEST(TopPanelCallTime, HoursKeepCountingPastADay)
{
    struct Case
    {
        unsigned int seconds;
        char const* shown;
    };
    for (Case const& c :
         {Case{0, "00:00:00"}, Case{1, "00:00:01"}, Case{59, "00:00:59"}, Case{60, "00:01:00"}, Case{3725, "01:02:05"},
          Case{86399, "23:59:59"}, Case{86400, "24:00:00"}, Case{90000, "25:00:00"}, Case{360000, "100:00:00"}})
        EXPECT_EQ(ui::im::callDurationText(c.seconds), QString::fromLatin1(c.shown)) << c.seconds;
}

TEST_F(TopPanelOnEngine, ConnectingShowsTheSpinnerAndNoButtonsThenHidesWithoutAContact)
{
    makePanel();
    // Before the messaging connection is up: visible, even without a contact.
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(spinner()->isVisible());
    EXPECT_TRUE(spinner()->isTurning());
    EXPECT_EQ(nameLabel()->text(), QStringLiteral("Connecting to server..."));
    EXPECT_FALSE(callButton()->isVisible());
    EXPECT_FALSE(menuButton()->isVisible());
    EXPECT_EQ(statusLine(), QString());

    ASSERT_TRUE(signIn());
    settle();
    EXPECT_FALSE(panel->isVisible()) << "connected without a contact the panel hides";

    show(im_test::kB);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(spinner()->isVisible());
    EXPECT_EQ(nameLabel()->text(), QString::fromUtf8(im_test::kBName));
    EXPECT_TRUE(menuButton()->isVisible());
    EXPECT_TRUE(callButton()->isVisible());
    EXPECT_EQ(panel->height(), 54);
    // Neither line is cut: each label gets the height it asks for.
    EXPECT_GE(nameLabel()->height(), nameLabel()->sizeHint().height());
    EXPECT_GE(statusLabel()->height(), statusLabel()->sizeHint().height());
}

TEST_F(TopPanelOnEngine, ADroppedSocketShowsConnectingUntilItIsBack)
{
    ASSERT_TRUE(signIn());
    makePanel();
    show(im_test::kB);
    EXPECT_EQ(statusLine(), QStringLiteral("Online"));

    ASSERT_TRUE(dropSocket());
    settle();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(spinner()->isVisible());
    EXPECT_EQ(nameLabel()->text(), QStringLiteral("Connecting to server..."));
    EXPECT_FALSE(callButton()->isVisible());
    EXPECT_FALSE(menuButton()->isVisible());
    EXPECT_EQ(statusLine(), QString());

    ASSERT_TRUE(restoreSocket());
    ASSERT_TRUE(waitFor([&] { return nameLabel()->text() == QString::fromUtf8(im_test::kBName); }));
    EXPECT_FALSE(spinner()->isVisible());
    EXPECT_TRUE(callButton()->isVisible());
}

TEST_F(TopPanelOnEngine, EachStatusGivesItsPresenceLineCallButtonAndMenu)
{
    ASSERT_TRUE(signIn());
    makePanel();
    struct Case
    {
        int contact;
        char const* statusLine;
        bool callEnabled;
        QStringList menu;
    };
    QString const edit = QStringLiteral("Edit contact");
    QString const block = QStringLiteral("Block contact");
    QString const unblock = QStringLiteral("Unblock contact");
    QString const remove = QStringLiteral("Delete contact");
    Case const cases[] = {
        {im_test::kB, "Online", true, {edit, block, remove}},
        // A request to the user counts as reachable; the user's own pending request does not, online or not.
        {im_test::kPendingIn, "Online", false, {edit, block, remove}},
        {im_test::kPendingOut, "", false, {edit, remove}},
        {im_test::kDeclined, "", false, {edit, remove}},
        {im_test::kBanned, "", false, {edit, unblock, remove}},
        // Linked but offline: no status line, the name alone.
        {im_test::kOffline, "", true, {edit, block, remove}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.contact);
        show(c.contact);
        EXPECT_EQ(statusLine(), QString::fromLatin1(c.statusLine));
        EXPECT_EQ(statusBox()->isVisible(), *c.statusLine != 0);
        EXPECT_EQ(callButton()->isEnabled(), c.callEnabled);
        EXPECT_EQ(callButton()->activatedStateId(), 0);
        EXPECT_EQ(menuTexts(), c.menu);
    }

    // B goes offline and comes back: the line follows.
    show(im_test::kB);
    ASSERT_TRUE(setOnline(QString::fromLatin1(im_test::kBUserId), false));
    EXPECT_EQ(statusLine(), QString());
    ASSERT_TRUE(setOnline(QString::fromLatin1(im_test::kBUserId), true));
    EXPECT_EQ(statusLine(), QStringLiteral("Online"));
}

TEST_F(TopPanelOnEngine, BsCallWaitsThenShowsItsEnd)
{
    ASSERT_TRUE(signIn());
    makePanel();
    show(im_test::kB);
    ASSERT_TRUE(placeCallToB());
    settle();
    EXPECT_EQ(statusLine(), QStringLiteral("Waiting..."));
    EXPECT_EQ(callButton()->activatedStateId(), 1) << "a call under way shows the hang-up look";
    EXPECT_TRUE(callButton()->isEnabled());

    ASSERT_TRUE(endCallOfB());
    settle();
    EXPECT_EQ(statusLine(), QStringLiteral("Ended 00:00:00"));
    EXPECT_EQ(callButton()->activatedStateId(), 0);

    // Another contact and back: the ended call is still what B's line says.
    show(im_test::kOffline);
    EXPECT_EQ(statusLine(), QString());
    show(im_test::kB);
    EXPECT_EQ(statusLine(), QStringLiteral("Ended 00:00:00"));
}

TEST_F(TopPanelOnEngine, ButtonsAndMenuEntriesReportAndSendForTheShownContact)
{
    ASSERT_TRUE(signIn());
    makePanel();
    QSignalSpy calls(panel, &TopPanelWidget::callButtonClicked);
    QSignalSpy edits(panel, &TopPanelWidget::needEditContact);
    show(im_test::kB);

    emit callButton()->clicked(Qt::NoModifier);
    ASSERT_EQ(calls.count(), 1);
    EXPECT_EQ(calls.at(0).at(0).toInt(), im_test::kB);

    emit menuButton()->clicked(Qt::NoModifier);
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(menu()->isVisible());
    // Under the menu button, its right edge at the button's, so that it stays over the panel.
    QRect const button(menuButton()->mapToGlobal(QPoint(0, 0)), menuButton()->size());
    QWidget* const entries = menu()->content();
    QRect const shown(entries->mapToGlobal(QPoint(0, 0)), entries->size());
    EXPECT_GT(shown.top(), button.bottom());
    EXPECT_NEAR(shown.right(), button.right(), 3);
    EXPECT_GE(shown.width(), 180);
    emit menuEntry(QStringLiteral("Edit contact"))->clicked(Qt::NoModifier);
    EXPECT_FALSE(menu()->isVisible()) << "an entry closes the menu first";
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.at(0).at(0).toInt(), im_test::kB);

    emit menuEntry(QStringLiteral("Block contact"))->clicked(Qt::NoModifier);
    ASSERT_TRUE(waitForSent(QStringLiteral("contact_operation"), 1));
    show(im_test::kBanned);
    emit menuEntry(QStringLiteral("Unblock contact"))->clicked(Qt::NoModifier);
    ASSERT_TRUE(waitForSent(QStringLiteral("contact_operation"), 2));
    EXPECT_EQ(operationsSent(), (QStringList{QStringLiteral("ban 7"), QStringLiteral("unban 11")}));
}

TEST_F(TopPanelOnEngine, DeleteAsksInPlainTextAndOnlyYesDeletes)
{
    ASSERT_TRUE(signIn());
    // A name that is markup and turns the writing direction: shown as it is, and kept to itself in the sentence.
    QString const name = QStringLiteral("<img src=\"/etc/hostname\"><b>Eve</b> \u202Eevil");
    QJsonArray contacts = this->contacts();
    for (int i = 0; i < contacts.size(); ++i)
        if (contacts[i].toObject().value("contact_id").toInt() == im_test::kDeclined)
            contacts[i] = im_test::contactJson(im_test::kDeclined, QStringLiteral("declined"), name);
    ASSERT_TRUE(changeContacts(contacts));
    ASSERT_TRUE(waitFor([&] { return messaging().contact(im_test::kDeclined)->name() == name; }));
    makePanel();
    show(im_test::kDeclined);

    Question const no = chooseDeleteAndAnswer(QMessageBox::No);
    EXPECT_EQ(no.title, QStringLiteral("Delete contact"));
    EXPECT_EQ(no.format, Qt::PlainText);
    EXPECT_TRUE(no.hadYesAndNo);
    EXPECT_EQ(no.text,
              QStringLiteral("Are you sure you want to delete \u2068%1\u2069 \nfrom your contact list").arg(name));

    // Blocking B afterwards shows that the "No" sent nothing before it.
    show(im_test::kB);
    emit menuEntry(QStringLiteral("Block contact"))->clicked(Qt::NoModifier);
    ASSERT_TRUE(waitForSent(QStringLiteral("contact_operation"), 1));
    EXPECT_EQ(operationsSent(), QStringList{QStringLiteral("ban 7")});

    show(im_test::kDeclined);
    Question const yes = chooseDeleteAndAnswer(QMessageBox::Yes);
    EXPECT_TRUE(yes.hadYesAndNo);
    ASSERT_TRUE(waitForSent(QStringLiteral("contact_operation"), 2));
    EXPECT_EQ(operationsSent().last(), QStringLiteral("delete 10"));
    // The contact leaves the list and the panel lets it go.
    ASSERT_TRUE(waitFor([&] { return panel->contact() == nullptr; }));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(TopPanelOnEngine, AVeryLongNameStaysElidedInThePanel)
{
    ASSERT_TRUE(signIn());
    QString const name = QString(10000, QLatin1Char('W'));
    QJsonArray contacts = this->contacts();
    for (int i = 0; i < contacts.size(); ++i)
        if (contacts[i].toObject().value("contact_id").toInt() == im_test::kB)
            contacts[i] = im_test::contactJson(im_test::kB, QStringLiteral("linked"), name);
    ASSERT_TRUE(changeContacts(contacts));
    ASSERT_TRUE(waitFor([&] { return contactB()->name() == name; }));
    makePanel(480);
    show(im_test::kB);
    window->repaint();
    EXPECT_EQ(window->width(), 480);
    EXPECT_EQ(panel->width(), 480);
    EXPECT_LE(nameLabel()->geometry().right(), callButton()->geometry().left());
    EXPECT_TRUE(nameLabel()->isRenderedTextElided());
    EXPECT_TRUE(callButton()->isVisible());
    EXPECT_LE(menuButton()->geometry().right(), panel->width());
}

} // namespace im_top_panel_test
