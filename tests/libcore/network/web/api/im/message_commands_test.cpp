#include "libcore/im/contact.h"
#include "libcore/im/message.h"
#include "libcore/network/web/api/im/action_message_command.h"
#include "libcore/network/web/api/im/create_video_call_command.h"
#include "libcore/network/web/api/im/end_video_call_command.h"
#include "libcore/network/web/api/im/messages_get_command.h"
#include "libcore/network/web/api/im/send_message_command.h"
#include "libcore/network/web/api/im/share_contact_command.h"
#include "tests/libcore/network/web/api/im/im_command_runner.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <functional>
#include <memory>
#include <stdexcept>

VZ_USE_TEST_MAIN(core_application);

namespace api = core::network::web::api;

using api::im::ActionMessageCommand;
using api::im::CreateVideoCallCommand;
using api::im::EndVideoCallCommand;
using api::im::MessagesGetCommand;
using api::im::SendMessageCommand;
using api::im::ShareContactCommand;
using core::im::Message;
using core::im::MessageCallInfo;

// Named rather than anonymous: the folder's test sources are compiled together in batches.
namespace im_message_test {

std::shared_ptr<Message> outgoing(char const* channel, char const* text)
{
    auto message = std::make_shared<Message>();
    message->setChannel(QString::fromUtf8(channel));
    message->setText(QString::fromUtf8(text));
    return message;
}

std::shared_ptr<Message> callRecord(int duration, MessageCallInfo::Status status)
{
    auto message = outgoing("ch-3", "");
    message->setExtension(std::make_shared<MessageCallInfo>(duration, status));
    return message;
}

QByteArray successWith(char const* data)
{
    return QByteArray(R"({"result":{"status":"success","data":)") + data + "}}";
}

} // namespace im_message_test

class ImMessageCommands : public im_test::ImCommandTest
{
};

TEST_F(ImMessageCommands, RequestsArePostedToTheirPathsAsRecorded)
{
    struct Case
    {
        char const* what;
        std::function<api::BaseCommand*()> make;
        char const* path;
        char const* command; // the "command" member as the envelope holds it
    };
    Case const cases[] = {
        {"new messages after id 12: the id as text", [] { return new MessagesGetCommand("T2", "ch-1", true, 12); },
         "/api/2/messages/",
         "{\n"
         "        \"data\": {\n"
         "            \"channel\": \"ch-1\",\n"
         "            \"message_id\": \"12\"\n"
         "        },\n"
         "        \"type\": \"get_new_messages\"\n"
         "    }"},
        {"history from the newest end: no id",
         [] { return new MessagesGetCommand("T2", "ch-1", false, MessagesGetCommand::kNoMessageId); },
         "/api/2/messages/",
         "{\n"
         "        \"data\": {\n"
         "            \"channel\": \"ch-1\"\n"
         "        },\n"
         "        \"type\": \"get_messages_history\"\n"
         "    }"},
        {"history before the largest id there can be, every digit kept",
         [] { return new MessagesGetCommand("T2", "ch-1", false, 18446744073709551614ull); }, "/api/2/messages/",
         "{\n"
         "        \"data\": {\n"
         "            \"channel\": \"ch-1\",\n"
         "            \"message_id\": \"18446744073709551614\"\n"
         "        },\n"
         "        \"type\": \"get_messages_history\"\n"
         "    }"},
        {"text message", [] { return new SendMessageCommand("T2", im_message_test::outgoing("ch-1", "Hi \"you\"")); },
         "/api/2/messages/",
         "{\n"
         "        \"data\": {\n"
         "            \"channel\": \"ch-1\",\n"
         "            \"text\": \"Hi \\\"you\\\"\"\n"
         "        },\n"
         "        \"type\": \"send_message_to_channel\"\n"
         "    }"},
        {"end of a call that was not answered",
         [] { return new EndVideoCallCommand("T2", im_message_test::callRecord(75, MessageCallInfo::NoReply)); },
         "/api/2",
         "{\n"
         "        \"data\": {\n"
         "            \"channel\": \"ch-3\",\n"
         "            \"duration\": 75,\n"
         "            \"status\": \"no_reply\"\n"
         "        },\n"
         "        \"type\": \"end_video_call\"\n"
         "    }"},
        {"end of a call of unknown outcome",
         [] { return new EndVideoCallCommand("T2", im_message_test::callRecord(0, MessageCallInfo::Unknown)); },
         "/api/2",
         "{\n"
         "        \"data\": {\n"
         "            \"channel\": \"ch-3\",\n"
         "            \"duration\": 0,\n"
         "            \"status\": \"unknown\"\n"
         "        },\n"
         "        \"type\": \"end_video_call\"\n"
         "    }"},
        {"contact card", [] { return new ShareContactCommand("T2", 4, im_message_test::outgoing("ch-1", "ignored")); },
         "/api/2/messages/",
         "{\n"
         "        \"data\": {\n"
         "            \"channel\": \"ch-1\",\n"
         "            \"contact_id\": 4\n"
         "        },\n"
         "        \"type\": \"share_contact\"\n"
         "    }"},
        {"mark read: the id as a number", [] { return new ActionMessageCommand("T2", "ch-1", 12, api::im::MarkRead); },
         "/api/2/messages/",
         "{\n"
         "        \"data\": {\n"
         "            \"action\": \"mark_read\",\n"
         "            \"channel\": \"ch-1\",\n"
         "            \"id\": 12\n"
         "        },\n"
         "        \"type\": \"update_message\"\n"
         "    }"},
        {"video call", [] { return new CreateVideoCallCommand("T2", "u-9"); }, "/api/2",
         "{\n"
         "        \"data\": {\n"
         "            \"type\": \"contact\",\n"
         "            \"user_to\": \"u-9\"\n"
         "        },\n"
         "        \"type\": \"create_video_call\"\n"
         "    }"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        server_.clearRequests();
        std::unique_ptr<api::BaseCommand> command(c.make());
        ASSERT_TRUE(run(*command));
        auto const requests = server_.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, c.path);
        EXPECT_EQ(QString::fromUtf8(requests[0].body),
                  web_api_test::handWrittenEnvelope("T2", QString::fromUtf8(c.command)));
    }
}

TEST_F(ImMessageCommands, MessagesComeNewestFirstAsReceivedMessagesOfTheChannel)
{
    answerText("get_new_messages",
               im_message_test::successWith(R"({"total_new":"3","total_unread":"2","end":true,"messages":[
        {"id":"7","time":"2024-05-06T07:08:09Z","message":"seven","from":{"user_id":"u-1"},"read":true},
        {"id":"8","time":"2024-05-06T09:08:09+02:00","message":"eight","from":{"user_id":"u-2"},"read":false,
         "extensions":{"call":{"duration":"75","status":"rejected"}}},
        {"id":"18446744073709551615","time":"2024-05-06T07:08:09.250","message":"nine","extensions":{"Call":{}}}
    ]})"));
    MessagesGetCommand command("T", "ch-1", true, 6);
    ASSERT_TRUE(run(command));
    ASSERT_EQ(command.error(), api::Success);
    EXPECT_EQ(command.getTotalNewCount(), 3);
    EXPECT_EQ(command.getTotalUnreadCount(), 2);
    EXPECT_TRUE(command.isEndMessages());
    EXPECT_TRUE(command.getIsNew());
    EXPECT_EQ(command.getChannelId(), "ch-1");

    auto const messages = command.getMessages();
    ASSERT_EQ(messages.size(), 3);
    struct Expected
    {
        char const* idText;
        quint64 id;
        char const* text;
        char const* from;
        bool read;
        QDateTime time;
        int extensions;
    } const expected[] = {
        {"18446744073709551615", 18446744073709551615ull, "nine", "", false,
         QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 250), Qt::UTC), 0},
        {"8", 8, "eight", "u-2", false, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC), 1},
        {"7", 7, "seven", "u-1", true, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC), 0},
    };
    for (int i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        auto const& m = messages[i];
        auto const& e = expected[i];
        EXPECT_EQ(m->idText(), e.idText);
        EXPECT_EQ(m->id(), e.id);
        EXPECT_EQ(m->text(), e.text);
        EXPECT_EQ(m->senderUserId(), e.from);
        EXPECT_EQ(m->isRead(), e.read);
        EXPECT_EQ(m->time(), e.time);
        EXPECT_EQ(m->time().timeSpec(), Qt::UTC);
        EXPECT_EQ(m->extensions().size(), e.extensions);
        EXPECT_EQ(m->channel(), "ch-1");
        EXPECT_EQ(m->status(), Message::Received);
        EXPECT_FALSE(m->isOutgoing());
    }
    auto const call =
        std::dynamic_pointer_cast<MessageCallInfo>(messages[1]->extension(core::im::IMessageExtension::CallInfo));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->duration(), 75);
    EXPECT_EQ(call->status(), MessageCallInfo::Rejected);
}

TEST_F(ImMessageCommands, TotalsAreTakenOnlyFromDecimalText)
{
    struct Case
    {
        char const* data;
        int totalNew;
        int totalUnread;
        bool end;
        int count;
    } const cases[] = {
        {R"({"total_new":"5","total_unread":"0"})", 5, 0, false, 0},
        {R"({"total_new":5,"total_unread":"x"})", -1, -1, false, 0},
        {R"({"total_new":"","total_unread":null,"end":"true"})", -1, -1, false, 0},
        {R"({})", -1, -1, false, 0},
        // The data may come as the JSON text of the object.
        {R"("{\"total_new\":\"4\",\"total_unread\":\"1\",\"end\":true,\"messages\":[{\"id\":\"1\"}]}")", 4, 1, true, 1},
        {R"("not json")", -1, -1, false, 0},
        {R"(17)", -1, -1, false, 0},
        {R"(["total_new","5"])", -1, -1, false, 0},
        // Entries that are no objects are no messages.
        {R"({"messages":[5,"7",null,[],{"id":"7"}]})", -1, -1, false, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.data);
        answerText("get_messages_history", im_message_test::successWith(c.data));
        MessagesGetCommand command("T", "ch-1", false, MessagesGetCommand::kNoMessageId);
        ASSERT_TRUE(run(command));
        EXPECT_EQ(command.error(), api::Success);
        EXPECT_EQ(command.getTotalNewCount(), c.totalNew);
        EXPECT_EQ(command.getTotalUnreadCount(), c.totalUnread);
        EXPECT_EQ(command.isEndMessages(), c.end);
        EXPECT_EQ(command.getMessages().size(), c.count);
    }

    answerText("get_messages_history",
               R"({"result":{"status":"channel_expired","data":{"total_new":"5","end":true}}})");
    MessagesGetCommand failed("T", "ch-1", false, 3);
    ASSERT_TRUE(run(failed));
    EXPECT_EQ(failed.error(), api::ChannelExpired);
    EXPECT_EQ(failed.getTotalNewCount(), -1);
    EXPECT_EQ(failed.getTotalUnreadCount(), -1);
    EXPECT_FALSE(failed.isEndMessages());
    EXPECT_TRUE(failed.getMessages().isEmpty());
}

TEST_F(ImMessageCommands, SendAnswersGiveTheMessageItsIdAndTime)
{
    using Make = std::function<SendMessageCommand*(std::shared_ptr<Message> const&)>;
    struct Kind
    {
        char const* word;
        Make make;
    } const kinds[] = {
        {"send_message_to_channel", [](auto const& m) { return new SendMessageCommand("T", m); }},
        {"end_video_call", [](auto const& m) { return new EndVideoCallCommand("T", m); }},
        {"share_contact", [](auto const& m) { return new ShareContactCommand("T", 4, m); }},
    };
    struct Case
    {
        char const* data;
        char const* idText;
        quint64 id;
        QDateTime time;
        int idSignals;
        int timeSignals;
    } const cases[] = {
        {R"({"id":"18446744073709551615","time":"2024-05-06T09:08:09+02:00"})", "18446744073709551615",
         18446744073709551615ull, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC), 1, 1},
        // Without an id the message keeps the one it had; no time, no change of it.
        {R"({"time":"2024-05-06T07:08:09"})", "0", 0, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC), 0, 1},
        {R"({"time":"2024-05-06 07:08:09.5"})", "0", 0, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 500), Qt::UTC), 0,
         1},
        {R"({"time":"May 6"})", "0", 0, QDateTime(), 0, 0},
        {R"({})", "0", 0, QDateTime(), 0, 0},
        // An id in another form than text is not taken.
        {R"({"id":12})", "0", 0, QDateTime(), 0, 0},
        {R"("id")", "0", 0, QDateTime(), 0, 0},
    };
    for (auto const& kind : kinds) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::string(kind.word) + " " + c.data);
            answerText(kind.word, im_message_test::successWith(c.data));
            auto const message = im_message_test::callRecord(30, MessageCallInfo::Ended);
            message->setId(quint64(0));
            QSignalSpy idChanged(message.get(), &Message::idChanged);
            QSignalSpy timeChanged(message.get(), &Message::timeChanged);
            std::unique_ptr<SendMessageCommand> command(kind.make(message));
            ASSERT_TRUE(run(*command));
            EXPECT_EQ(command->error(), api::Success);
            EXPECT_EQ(command->message(), message);
            EXPECT_EQ(command->token(), "T");
            EXPECT_EQ(message->idText(), c.idText);
            EXPECT_EQ(message->id(), c.id);
            EXPECT_EQ(message->time(), c.time);
            EXPECT_EQ(idChanged.count(), c.idSignals);
            EXPECT_EQ(timeChanged.count(), c.timeSignals);
        }
    }
}

TEST_F(ImMessageCommands, MessageCommandsRefuseWhatTheyCannotSend)
{
    EXPECT_THROW(SendMessageCommand("T", nullptr), std::invalid_argument);
    EXPECT_THROW(ShareContactCommand("T", 4, nullptr), std::invalid_argument);
    EXPECT_THROW(EndVideoCallCommand("T", nullptr), std::invalid_argument);
    // The end of a call is sent only with the call's record.
    auto const card = im_message_test::outgoing("ch-1", "");
    card->setExtension(std::make_shared<core::im::MessageContactCard>("Bo", "bo", "bo@example.org"));
    EXPECT_THROW(EndVideoCallCommand("T", card), std::invalid_argument);
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ImMessageCommands, VideoCallAnswerNamesItsChannel)
{
    CreateVideoCallCommand command("T", "u-9");
    EXPECT_EQ(command.accessToken(), "T");
    EXPECT_EQ(command.remoteUserId(), "u-9");
    answerText("create_video_call", im_message_test::successWith(R"({"channel":"call-77"})"));
    ASSERT_TRUE(run(command));
    EXPECT_EQ(command.channelId(), "call-77");

    answerText("create_video_call", R"({"result":{"status":"access_denied","data":{"channel":"call-78"}}})");
    CreateVideoCallCommand refused("T", "u-9");
    ASSERT_TRUE(run(refused));
    EXPECT_EQ(refused.error(), api::AccessDenied);
    EXPECT_TRUE(refused.channelId().isEmpty());

    ActionMessageCommand action("T", "ch-1", 12);
    EXPECT_EQ(action.getChannel(), "ch-1");
    EXPECT_EQ(action.getMessageId(), 12u);
    ASSERT_TRUE(run(action));
    EXPECT_EQ(action.error(), api::Success);
}

TEST_F(ImMessageCommands, MessageTextsStayOutOfTheLog)
{
    answerText("get_new_messages", im_message_test::successWith(R"({"messages":[{"id":"7","message":"a secret plan"},
                                                               {"id":"8","message":"another secret"}]})"));
    std::string const logged = test_support::textLoggedBy([&] {
        MessagesGetCommand get("T", "ch-1", true, 6);
        ASSERT_TRUE(run(get));
        ASSERT_EQ(get.getMessages().size(), 2);
        answerText("send_message_to_channel", im_message_test::successWith(R"({"id":"9"})"));
        SendMessageCommand send("T", im_message_test::outgoing("ch-1", "my secret reply"));
        ASSERT_TRUE(run(send));
    });
    EXPECT_NE(logged.find("New messages: 2 for channel ch-1"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Message sent to channel ch-1: id 9"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("secret"), std::string::npos) << logged;
}
