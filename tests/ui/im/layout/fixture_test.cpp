// The messaging tests' engine on the real stand-ins: signed in as "me" with B and a contact of every status, B's
// pushed message reaches the facade, history pages come back as scripted, what the facade sends reaches the web
// API, a dropped socket shows as status 0 until it is let back, and B's call is placed and ended.

#include "libcore/im/contact.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/messaging_fixture.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

using core::facade::Messaging;
using core::im::Message;

class MessagingFixtureTest : public ::testing::Test, protected MessagingFixture
{
};

TEST_F(MessagingFixtureTest, SignsInWithEveryStatusAndBsMessageReachesTheFacade)
{
    ASSERT_TRUE(signIn());
    EXPECT_EQ(messaging().myContact().contact()->userId(), kMeUserId);
    struct Listed
    {
        int id;
        core::im::ContactStatus status;
        bool online;
    };
    for (Listed const& listed :
         {Listed{kB, core::im::ContactLinked, true}, Listed{kPendingIn, core::im::ContactPendingIn, true},
          Listed{kPendingOut, core::im::ContactPendingOut, true}, Listed{kDeclined, core::im::ContactDeclined, true},
          Listed{kBanned, core::im::ContactBanned, true}, Listed{kOffline, core::im::ContactLinked, false}}) {
        std::shared_ptr<core::im::Contact> const contact = messaging().contact(listed.id);
        ASSERT_TRUE(contact) << listed.id;
        EXPECT_EQ(contact->status(), listed.status) << listed.id;
        EXPECT_EQ(contact->isOnline(), listed.online) << listed.id;
        EXPECT_EQ(contact->channel(), QStringLiteral("chat-%1").arg(listed.id));
    }
    EXPECT_EQ(contactB()->name(), kBName);

    std::vector<QString> heard;
    QObject::connect(&messaging(), &Messaging::messageReceived, &messaging(),
                     [&](QString const& channel, std::shared_ptr<Message> const& message) {
                         heard.push_back(channel + " " + message->text());
                     });
    QDateTime const at(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC);
    std::shared_ptr<Message> const got = pushFromB("hello me", 501, at);
    ASSERT_TRUE(got);
    EXPECT_EQ(heard, std::vector<QString>{"chat-7 hello me"});
    EXPECT_EQ(got->senderUserId(), kBUserId);
    EXPECT_FALSE(got->isOutgoing());
    EXPECT_EQ(got->time(), at);
    EXPECT_EQ(messaging().unreadCount(kBChannel), 1);
}

// The pages come in the order scripted, each for its request, and a request past them gets the complete empty page.
TEST_F(MessagingFixtureTest, AnswersHistoryPagesInOrderThenTheCompleteEmptyOne)
{
    ASSERT_TRUE(signIn());
    QDateTime const day(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC);
    answerHistory(
        kBChannel,
        {Page{{historyMessage("30", "newest", day.addSecs(30)), historyMessage("20", "older", day.addSecs(20))}},
         Page{{historyMessage("10", "oldest", day.addSecs(10)), historyMessage("10", "oldest", day.addSecs(10))},
              true}});
    std::vector<QString> pages;
    QObject::connect(&messaging(), &Messaging::messagesResponse, &messaging(),
                     [&](QString const& channel, QList<std::shared_ptr<Message>> const& messages) {
                         QString page = channel + ":";
                         for (auto const& message : messages)
                             page += " " + message->idText();
                         pages.push_back(page);
                     });
    // A contact change between the requests rewrites the script; the page already given is not given again.
    messaging().requestMessagesForContact(kBChannel);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return pages.size() == 1; }, 10000));
    ASSERT_TRUE(changeStatus(kOffline, "banned"));
    messaging().requestMessagesForContact(kBChannel);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return pages.size() == 2; }, 10000));
    messaging().requestMessagesForContact(kBChannel);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return pages.size() == 3; }, 10000));
    EXPECT_EQ(pages, (std::vector<QString>{"chat-7: 20 30", "chat-7: 10 10", "chat-7:"}));
    // The third came from the storage (the history is complete), without a request.
    EXPECT_EQ(historyRequests(kBChannel), (std::vector<QString>{"", "20"}));
}

// What the facade sends (a message, a read mark, a contact operation) reaches the web API stand-in; a new request
// joins the list.
TEST_F(MessagingFixtureTest, RecordsWhatTheFacadeSendsAndListsANewRequest)
{
    ASSERT_TRUE(signIn());
    messaging().sendText(kBChannel, "first");
    messaging().sendText(kBChannel, "second");
    ASSERT_TRUE(waitForSent("send_message_to_channel", 2));
    std::vector<QJsonObject> const sent = sentOf("send_message_to_channel");
    EXPECT_EQ(sent[0].value("text").toString(), "first");
    EXPECT_EQ(sent[1].value("channel").toString(), kBChannel);
    // Each sent message gets an id of its own.
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return messaging().cachedMessages(kBChannel).size() == 2; }));
    EXPECT_EQ(messaging().cachedMessages(kBChannel).at(0)->id(), 9001u);
    EXPECT_EQ(messaging().cachedMessages(kBChannel).at(1)->id(), 9002u);

    ASSERT_TRUE(pushFromB("read me", 600));
    messaging().markMessageRead(kBChannel, 600);
    ASSERT_TRUE(waitForSent("update_message", 1));
    EXPECT_EQ(sentOf("update_message").back().value("channel").toString(), kBChannel);

    messaging().contactApprove(messaging().contact(kPendingIn));
    ASSERT_TRUE(waitForSent("contact_operation", 1));
    EXPECT_EQ(sentOf("contact_operation").back().value("operation_type").toString(), "approve");

    ASSERT_TRUE(addPendingRequest(20, "Hal Ives"));
    EXPECT_EQ(messaging().contact(20)->status(), core::im::ContactPendingIn);
}

TEST_F(MessagingFixtureTest, DropsAndRestoresTheSocketAndPlacesAndEndsBsCall)
{
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(dropSocket());
    ASSERT_TRUE(restoreSocket());
    ASSERT_TRUE(pushFromB("back", 700));

    EXPECT_EQ(messaging().callState(kB), Messaging::NoCall);
    ASSERT_TRUE(placeCallToB());
    EXPECT_TRUE(waitForSent("create_video_call", 1));
    EXPECT_EQ(sentOf("create_video_call").back().value("user_to").toString(), kBUserId);
    ASSERT_TRUE(endCallOfB());
}

} // namespace
} // namespace im_test
