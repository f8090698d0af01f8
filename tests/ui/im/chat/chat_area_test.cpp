/*
 * Puts hand-made contacts into the chat pane and reads back what it shows: overlay labels, the
 * notice text and the buttons that answer or unblock. A test picks a contact, or null for no
 * contact, then changes that contact, the empty-list flag or the language, and checks that the
 * pane follows without a new pick. Expected texts are compared in English, or in German while a
 * test's translator is installed.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/chat/chat_area_fixture.h"
#include "tests/ui/language_change.h"
#include "ui/im/chat/chat_text_edit.h"

VZ_USE_TEST_MAIN(interface_application);

namespace chat_test {

using core::im::ContactStatus;

TEST_F(ChatAreaTest, OverlaysFollowTheContactAndTheList)
{
    QString const selectChat = QStringLiteral("Please select a chat to start messaging...");
    QString const emptyTitle = QStringLiteral("Your Contact List is Empty");
    // Two inputs decide the overlay: the missing contact and this flag. With no contact, false
    // gives the bubble that asks for a chat and true gives the empty-list title.
    area->setEmptyContactlistNotification(false);
    pick(nullptr);
    EXPECT_TRUE(labelShown(selectChat));
    EXPECT_FALSE(labelShown(emptyTitle));
    EXPECT_TRUE(area->noticeText().isEmpty());

    // No pick follows, so the setter alone has to swap the two overlays.
    area->setEmptyContactlistNotification(true);
    EXPECT_FALSE(labelShown(selectChat));
    EXPECT_TRUE(labelShown(emptyTitle));
    EXPECT_TRUE(labelShown(QStringLiteral("Start by Adding a New Contact")));

    area->setEmptyContactlistNotification(false);
    pick(handMadeContact(7, QStringLiteral("Bea Stone"), core::im::ContactLinked));
    EXPECT_FALSE(labelShown(selectChat)) << "a chosen contact hides the bubble";
    EXPECT_FALSE(labelShown(emptyTitle));
}

TEST_F(ChatAreaTest, EachStatusGivesItsBannerAndButtons)
{
    struct Case
    {
        ContactStatus status;
        QString banner;
        bool unblock;
        // Stands for ACCEPT and DECLINE together, as the pane shows or hides them as a pair.
        bool answer;
    };
    // U+2068 opens a directional isolate and U+2069 closes it. Name and mail have a pair each, so
    // neither can affect the direction of the other or of the brackets around the mail.
    QString const isolatedName = QString(QChar(0x2068)) + "Bea Stone" + QChar(0x2069);
    QString const isolatedMail = QString(QChar(0x2068)) + "user7@example.com" + QChar(0x2069);
    Case const cases[] = {
        {core::im::ContactPendingIn,
         QStringLiteral("You have a new contact request from %1 (%2)").arg(isolatedName, isolatedMail), false, true},
        {core::im::ContactPendingOut,
         "You cannot send a message to this user because they have not yet confirmed your invitation.", false, false},
        {core::im::ContactDeclined,
         "You cannot send a message to this contact because they have declined or rejected your invitation.", false,
         false},
        {core::im::ContactBanned, "You blocked this contact. Unblock the contact to send a message.", true, false},
        {core::im::ContactLinked, "", false, false},
        {core::im::ContactRemoved, "", false, false},
        {ContactStatus(-1), "", false, false},
    };
    // The same pane serves the whole table, so a row also proves that the banner and buttons of
    // the row before are gone: UNBLOCK, shown for the banned contact, must be hidden again for the
    // linked one. The last row, a status cast from -1, must give no banner and no button.
    for (auto const& c : cases) {
        SCOPED_TRACE(int(c.status));
        pick(handMadeContact(7, QStringLiteral("Bea Stone"), c.status));
        EXPECT_EQ(area->noticeText(), c.banner);
        EXPECT_EQ(buttonShown("UNBLOCK"), c.unblock);
        EXPECT_EQ(buttonShown("ACCEPT"), c.answer);
        EXPECT_EQ(buttonShown("DECLINE"), c.answer);
    }
    pick(nullptr);
    EXPECT_TRUE(area->noticeText().isEmpty());
    EXPECT_FALSE(buttonShown("UNBLOCK") || buttonShown("ACCEPT") || buttonShown("DECLINE"));
}

// Names are the contacts' own words: a name with direction controls cannot reorder the sentence around it, and a
// very long one is cut short.
TEST_F(ChatAreaTest, NamesInTheBannerAreIsolatedAndCutShort)
{
    // U+202E forces right-to-left order on what follows it. The banner keeps the character, and
    // the closing isolate ends its effect before the bracket.
    QString const reversing = QStringLiteral("Eve") + QChar(0x202E) + QStringLiteral("evil");
    pick(handMadeContact(8, reversing, core::im::ContactPendingIn));
    QString const banner = area->noticeText();
    EXPECT_TRUE(banner.startsWith(QStringLiteral("You have a new contact request from ") + QChar(0x2068) + reversing +
                                  QChar(0x2069) + QStringLiteral(" (")))
        << banner.toStdString();

    // The limit of 200 covers the whole banner, sentence and mail included, so the 10,000 letters
    // must be cut well below that; U+2026 is the ellipsis that marks the cut.
    pick(handMadeContact(9, QString(10000, QLatin1Char('W')), core::im::ContactPendingIn));
    EXPECT_LT(area->noticeText().size(), 200);
    EXPECT_TRUE(area->noticeText().contains(QChar(0x2026)));
}

TEST_F(ChatAreaTest, StatusChangesOfTheShownContact)
{
    // Kept in a variable because the test goes on to change the very object that the pane shows.
    auto const contact = handMadeContact(8, QStringLiteral("Hal Ives"), core::im::ContactPendingIn);
    pick(contact);
    ASSERT_TRUE(buttonShown("ACCEPT"));
    contact->setName(QStringLiteral("Hal Ives-Moss"));
    EXPECT_TRUE(area->noticeText().contains(QStringLiteral("Hal Ives-Moss"))) << "the banner follows a new name";
    contact->setStatus(core::im::ContactLinked);
    EXPECT_FALSE(buttonShown("ACCEPT") || buttonShown("DECLINE"));
    EXPECT_TRUE(area->noticeText().isEmpty());

    // Rows must be there before the ban, otherwise the count of 0 after it would prove nothing.
    area->addRangeMessageBack(chatHistory(1, 5));
    ASSERT_GT(area->model()->rowCount(), 0);
    contact->setStatus(core::im::ContactBanned);
    EXPECT_EQ(area->model()->rowCount(), 0) << "a blocked contact's conversation goes";
    EXPECT_TRUE(buttonShown("UNBLOCK"));
    EXPECT_EQ(area->noticeText(), "You blocked this contact. Unblock the contact to send a message.");

    // Another contact: the old one's changes no longer reach the pane.
    pick(handMadeContact(7, QStringLiteral("Bea Stone"), core::im::ContactLinked));
    // The old contact is still alive here and still reports its changes, so a connection left
    // behind by the second pick would bring ACCEPT back.
    contact->setStatus(core::im::ContactPendingIn);
    EXPECT_FALSE(buttonShown("ACCEPT"));
    EXPECT_TRUE(area->noticeText().isEmpty());
}

TEST_F(ChatAreaTest, OfflineCallNoticeUntilTheContactChanges)
{
    auto const contact = handMadeContact(7, QStringLiteral("Bea Stone"), core::im::ContactLinked);
    pick(contact);
    // A linked contact has no banner of its own, so the text read next can come only from this
    // call.
    area->showCantCallOfflineText();
    EXPECT_EQ(area->noticeText(), "This user is offline, you can't start a call.");
    contact->setStatus(core::im::ContactBanned);
    EXPECT_EQ(area->noticeText(), "You blocked this contact. Unblock the contact to send a message.")
        << "a status change ends the notice";
    area->showCantCallOfflineText();
    // The new contact is linked and has no banner, so an empty text shows that the call notice
    // went and that nothing took its place.
    pick(handMadeContact(12, QStringLiteral("Ida Moss"), core::im::ContactLinked));
    EXPECT_TRUE(area->noticeText().isEmpty()) << "so does another contact";
}

// A translation that Qt takes into account: an empty translator is not installed.
class ChatGerman : public test_support::TextsTranslator
{
public:
    using TextsTranslator::TextsTranslator;
    bool isEmpty() const override { return false; }
};

TEST_F(ChatAreaTest, LanguageChangeTranslatesTheOverlaysAndTheShownNotice)
{
    area->setEmptyContactlistNotification(false);
    pick(handMadeContact(11, QStringLiteral("Ida Moss"), core::im::ContactBanned));
    // A key is the translation context and the English source text, joined by a bar.
    ChatGerman german(
        {{"ImWindow|You blocked this contact. Unblock the contact to send a message.", "Kontakt gesperrt."},
         {"ImWindow|UNBLOCK", "ENTSPERREN"},
         {"ImWindow|Please select a chat to start messaging...", "Bitte einen Chat auswählen..."},
         {"ImWindow|Write a message...", "Nachricht schreiben..."}});
    QCoreApplication::installTranslator(&german);
    // The contact is not picked again: the banner, the button and the placeholder on show must
    // change in place.
    test_support::deliverLanguageChange();
    EXPECT_EQ(area->noticeText(), "Kontakt gesperrt.");
    EXPECT_TRUE(buttonShown("ENTSPERREN"));
    EXPECT_EQ(input->edit()->placeholderText(), "Nachricht schreiben...");
    // The select-chat label was hidden while the language changed, and must still come up
    // translated.
    pick(nullptr);
    EXPECT_TRUE(labelShown("Bitte einen Chat auswählen..."));

    // The checks above do not return on failure, so this line is reached and the translator, a
    // local object, is taken out before the test ends.
    QCoreApplication::removeTranslator(&german);
    test_support::deliverLanguageChange();
    EXPECT_TRUE(labelShown("Please select a chat to start messaging..."));
}

TEST_F(ChatAreaTest, PicturesAt100Percent)
{
    keepAll(QStringLiteral("100"));
}

} // namespace chat_test
