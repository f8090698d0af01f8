// The messaging window's content on a real engine: a click on B opens B's history from the web API stand-in,
// Enter in the send box sends through the facade to the stand-in and shows the message, and a new message of B
// brings B to the top of the contact list.

#include "tests/support/test_main.h"
#include "tests/ui/im/layout/layout_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class MessagingLayoutTest : public LayoutFixture
{
};

TEST_F(MessagingLayoutTest, ClickingBOpensItsHistoryAndEnterSendsToTheService)
{
    answerHistory(kBChannel, {Page{bsHistory(), true}});
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(layout->sendBox->isVisible()) << "no chat is open yet";

    ASSERT_NO_FATAL_FAILURE(click(kB));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return chatTexts().size() == 3; }));
    EXPECT_EQ(historyRequests(kBChannel).size(), 1u);
    EXPECT_EQ(chatTexts(), (QStringList{"Are we still on for the rehearsal?", "Sure, the link is in the invite",
                                        "See you at the stream tonight"}));
    EXPECT_EQ(layout->topPanel->contact(), contactB());
    ASSERT_TRUE(layout->sendBox->isVisible());

    ui::im::ChatTextEdit* const edit = layout->sendBox->edit();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("On my way"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitForSent("send_message_to_channel", 1));
    QJsonObject const sent = sentOf("send_message_to_channel").front();
    EXPECT_EQ(sent.value("channel").toString(), kBChannel);
    EXPECT_EQ(sent.value("text").toString(), "On my way");
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return chatTexts().size() == 4; }));
    EXPECT_EQ(chatTexts().last(), "On my way");

    // A contact that is not linked shows its chat without the send box.
    ASSERT_NO_FATAL_FAILURE(click(kPendingIn));
    EXPECT_FALSE(layout->sendBox->isVisible());
}

TEST_F(MessagingLayoutTest, BsNewMessageMovesBToTheTopOfTheList)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Another contact's message first, so that B is not on top already.
    QDateTime const at = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(pushMessage("chat-12", "u12", "first", 300, at));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return layout->listedIds().value(0) == kOffline; }))
        << QStringList([&] {
               QStringList ids;
               for (int id : layout->listedIds())
                   ids << QString::number(id) + "@" +
                              messaging().lastContactActivity(messaging().contact(id)).toString(Qt::ISODate);
               return ids;
           }())
               .join(' ')
               .toStdString();
    ASSERT_TRUE(pushFromB("me next", 301, at.addSecs(5)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return layout->listedIds().value(0) == kB; }));
    EXPECT_EQ(layout->listedIds().value(1), kOffline);
}

} // namespace
} // namespace im_test
