#include "libcore/im/message_storage.h"

#include "libcore/im/contact.h"
#include "libcore/im/message_core.h"
#include "libcore/im/message_database.h"
#include "libcore/misc/storage_location.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/command_queue.h"
#include "libcore/network/web/api/im/action_message_command.h"
#include "libcore/network/web/api/im/messages_get_command.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/settings/network.h"
#include "tests/libcore/im/history_fixtures.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace {

namespace api = core::network::web::api;
using core::im::Contact;
using core::im::IMessageCore;
using core::im::Message;
using core::im::MessageCallInfo;
using core::im::MessageDatabase;
using core::im::MessageFactory;
using core::im::MessageList;
using core::im::MessageStorage;
using history_test::ids;
using history_test::message;
using history_test::range;
using test_support::WebApiServer;

// The part of the messaging core the storage stands on: the own contact and the contact list as the test sets
// them, and the server requests sent as the real messaging commands through the real web API client.
class CommandCore : public IMessageCore
{
public:
    explicit CommandCore(api::Client* client) : m_client(client) {}

    core::im::MyContact const& myContact() const override { return m_me; }
    QList<int> getContactIds() const override { return m_contacts.keys(); }
    std::shared_ptr<Contact> getContact(int id) const override { return m_contacts.value(id); }
    QMap<int, unsigned long long> getLastContactMessageIds() const override { return lastIds; }

    void getHistory(QString const& channel, unsigned long long id) override
    {
        auto* command = new api::im::MessagesGetCommand(m_client->accessToken(), channel, false, id);
        connect(command, &api::BaseCommand::finished, this, [this, command] {
            emit messagesHistoryGot(command->error() == api::Success, command->getChannelId(), command->getMessages(),
                                    command->isEndMessages());
        });
        push(command);
    }
    void getNewMessages(QString const& channel, unsigned long long id) override
    {
        auto* command = new api::im::MessagesGetCommand(m_client->accessToken(), channel, true, id);
        connect(command, &api::BaseCommand::finished, this, [this, command] {
            emit messagesNewGot(command->error() == api::Success, command->getChannelId(), command->getMessages(),
                                command->getTotalNewCount(), command->getTotalUnreadCount());
        });
        push(command);
    }
    void messageRead(QString const& channel, unsigned long long id) override
    {
        auto* command = new api::im::ActionMessageCommand(m_client->accessToken(), channel, id);
        connect(command, &api::BaseCommand::finished, this, [this, command] {
            emit messageReaded(command->error() == api::Success, command->getChannel(), command->getMessageId());
        });
        push(command);
    }

    void addContact(int id, QString const& channel)
    {
        auto contact = std::make_shared<Contact>(id, QStringLiteral("contact %1").arg(id));
        contact->setChannel(channel);
        contact->setUserId(QStringLiteral("user%1").arg(id));
        m_contacts.insert(id, contact);
    }
    void signIn(QString const& userId)
    {
        m_me.contact()->setId(1);
        m_me.contact()->setUserId(userId);
        emit myContactChanged(m_me.contact());
    }
    void signOut()
    {
        m_me.contact()->setId(-1);
        m_me.contact()->setUserId(QString());
        emit myContactChanged(m_me.contact());
    }

    QMap<int, unsigned long long> lastIds;

private:
    void push(api::BaseCommand* command)
    {
        if (!m_client->pushCommand(command))
            delete command;
    }

    api::Client* m_client;
    core::im::MyContact m_me;
    QMap<int, std::shared_ptr<Contact>> m_contacts;
};

QJsonObject serverMessage(unsigned long long id, QString const& from = "user5", bool read = false)
{
    return {{"id", QString::number(id)},
            {"message", QStringLiteral("server %1").arg(id)},
            {"time", "2026-06-01T10:00:00Z"},
            {"from", QJsonObject{{"user_id", from}}},
            {"read", read}};
}

class MessageStorageTest : public ::testing::Test
{
protected:
    MessageStorageTest() : manager_(&network_)
    {
        web_test::forgetSignIn();
        removeHistory();
        client_ = std::make_unique<api::Client>(&manager_);
        server_.answer("authorize",
                       QJsonObject{{"status", "success"}, {"data", QJsonObject{{"access_token", "TOKEN-H"}}}});
        EXPECT_TRUE(client_->pushCommand(new api::LoginCommand("ann@example.com", "pw")));
        EXPECT_TRUE(
            test_support::eventuallyRunningEvents([&] { return client_->status() == api::Client::Authorized; }));
        server_.clearRequests();
        core_ = std::make_unique<CommandCore>(client_.get());
        core_->addContact(5, "chan-5");
    }
    ~MessageStorageTest() override
    {
        core_.reset();
        client_.reset();
        removeHistory();
    }

    static void removeHistory()
    {
        for (char const* suffix : {"", "-journal", ".damaged"})
            QFile::remove(core::misc::messageDatabasePath() + suffix);
    }

    // The history as a fresh object reads it; only while no storage holds the file.
    static MessageList stored(QString const& owner, QString const& channel)
    {
        MessageDatabase database;
        return database.select(owner, channel, MessageDatabase::kFirstPage, 100);
    }

    static void store(QString const& owner, QString const& channel, unsigned long long from, unsigned long long to,
                      bool read = false)
    {
        MessageDatabase database;
        for (unsigned long long id = from; id <= to; ++id)
            database.insert(owner, message(channel, id, "stored", false, read));
    }

    bool waitIdle()
    {
        return test_support::eventuallyRunningEvents([&] { return client_->queue()->isEmpty(); }, 10000);
    }

    std::vector<test_support::WebApiRequest> requestsOf(QString const& word) const
    {
        std::vector<test_support::WebApiRequest> found;
        for (auto const& request : server_.requests()) {
            if (request.command() == word)
                found.push_back(request);
        }
        return found;
    }

    WebApiServer server_;
    core::settings::Network network_;
    core::network::Manager manager_;
    std::unique_ptr<api::Client> client_;
    std::unique_ptr<CommandCore> core_;
};

TEST_F(MessageStorageTest, PagesComeFromTheHistoryBeforeTheServer)
{
    store("me", "chan-5", 101, 250);
    MessageStorage storage(core_.get());
    QSignalSpy unread(&storage, &MessageStorage::unreadCountChanged);
    core_->signIn("me");
    EXPECT_EQ(ids(storage.getLastMessagesForChannelFast("chan-5")), range(151, 250)) << "preloaded: the first page";
    ASSERT_EQ(unread.count(), 1);
    EXPECT_EQ(unread[0][1].toInt(), 100);

    QSignalSpy responses(&storage, &MessageStorage::messagesResponse);
    EXPECT_TRUE(storage.requestMessagesForContact("chan-5"));
    ASSERT_EQ(responses.count(), 1) << "answered from the history at once";
    EXPECT_EQ(ids(responses[0][1].value<MessageList>()), range(101, 150));
    EXPECT_EQ(ids(storage.getLastMessagesForChannelFast("chan-5")), range(101, 250));
    EXPECT_TRUE(server_.requests().empty());

    // Nothing older on disk: the server is asked for what lies before the oldest id, and says the history ends.
    server_.answerSuccess("get_messages_history",
                          QJsonObject{{"messages", QJsonArray{serverMessage(100), serverMessage(99)}}, {"end", true}});
    EXPECT_TRUE(storage.requestMessagesForContact("chan-5"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return responses.count() == 2; }, 10000));
    auto const asked = requestsOf("get_messages_history");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].json()["command"].toObject()["data"].toObject()["message_id"].toString(), "101");
    EXPECT_EQ(ids(responses[1][1].value<MessageList>()), range(99, 100));
    EXPECT_EQ(ids(storage.getLastMessagesForChannelFast("chan-5")), range(99, 250));

    EXPECT_FALSE(storage.requestMessagesForContact("chan-5"));
    EXPECT_EQ(responses.count(), 3);
    EXPECT_TRUE(responses[2][1].value<MessageList>().isEmpty());
    EXPECT_TRUE(waitIdle());
    EXPECT_EQ(requestsOf("get_messages_history").size(), 1u) << "a complete history asks nothing more";
}

TEST_F(MessageStorageTest, AServerPageGoesInFrontInIdOrderWhateverItsOrder)
{
    struct Case
    {
        char const* name;
        std::vector<unsigned long long> delivered;
    };
    Case const cases[] = {
        {"newest first", {9, 8, 7}},
        {"oldest first", {7, 8, 9}},
        {"mixed", {8, 9, 7}},
    };
    for (Case const& c : cases) {
        removeHistory();
        {
            store("me", "chan-5", 10, 12);
            MessageStorage storage(core_.get());
            core_->signIn("me");
            QSignalSpy responses(&storage, &MessageStorage::messagesResponse);
            QJsonArray page;
            for (unsigned long long id : c.delivered)
                page.append(serverMessage(id, id == 8 ? "me" : "user5"));
            server_.answerSuccess("get_messages_history", QJsonObject{{"messages", page}});
            // 10..12 came from the history at the sign-in: the next page is the server's, asked before 10.
            EXPECT_TRUE(storage.requestMessagesForContact("chan-5")) << c.name;
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return responses.count() == 1; }, 10000)) << c.name;
            MessageList const response = responses[0][1].value<MessageList>();
            EXPECT_EQ(ids(response), range(7, 9)) << c.name;
            MessageList const cache = storage.getLastMessagesForChannelFast("chan-5");
            EXPECT_EQ(ids(cache), range(7, 12)) << c.name;
            ASSERT_EQ(cache.size(), 6);
            EXPECT_TRUE(cache[1]->isOutgoing()) << c.name << ": the owner's own message";
            EXPECT_FALSE(cache[0]->isOutgoing()) << c.name;
            // The next page is asked before the true oldest id.
            EXPECT_TRUE(waitIdle());
            server_.clearRequests();
            server_.answerSuccess("get_messages_history", QJsonObject{{"messages", QJsonArray{}}});
            EXPECT_TRUE(storage.requestMessagesForContact("chan-5"));
            EXPECT_TRUE(waitIdle());
            auto const asked = requestsOf("get_messages_history");
            QStringList askedBefore;
            for (auto const& request : asked)
                askedBefore << request.json()["command"].toObject()["data"].toObject()["message_id"].toString();
            ASSERT_EQ(asked.size(), 1u) << c.name << ": asked before " << askedBefore.join(", ").toStdString();
            EXPECT_EQ(askedBefore.first(), "7") << c.name;
            core_->signOut();
        }
        EXPECT_EQ(ids(stored("me", "chan-5")), range(7, 12)) << c.name;
        server_.clearRequests();
    }
}

TEST_F(MessageStorageTest, AFailedServerFetchChangesNothing)
{
    MessageStorage storage(core_.get());
    core_->signIn("me");
    QSignalSpy responses(&storage, &MessageStorage::messagesResponse);
    server_.answer("get_messages_history", QJsonObject{{"status", "error"}});
    EXPECT_TRUE(storage.requestMessagesForContact("chan-5"));
    EXPECT_TRUE(waitIdle());
    auto const asked = requestsOf("get_messages_history");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].json()["command"].toObject()["data"].toObject().contains("message_id"))
        << "an empty conversation asks for the newest page";
    EXPECT_EQ(responses.count(), 0);
    EXPECT_TRUE(storage.getLastMessagesForChannelFast("chan-5").isEmpty());
    EXPECT_TRUE(storage.requestMessagesForContact("chan-5")) << "not complete: the next request asks again";
    EXPECT_TRUE(waitIdle());
    EXPECT_EQ(requestsOf("get_messages_history").size(), 2u);
}

TEST_F(MessageStorageTest, NewMessagesAreFetchedWhenTheServerIsAhead)
{
    store("me", "chan-5", 1, 3, true);
    core_->lastIds.insert(5, 5);
    core_->addContact(6, "chan-6");
    core_->lastIds.insert(6, 0);
    server_.answerSuccess(
        "get_new_messages",
        QJsonObject{{"messages", QJsonArray{serverMessage(5), serverMessage(4, "me")}}, {"total_new", "2"}});
    MessageStorage storage(core_.get());
    QSignalSpy unread(&storage, &MessageStorage::unreadCountChanged);
    core_->signIn("me");
    EXPECT_TRUE(waitIdle());
    auto const asked = requestsOf("get_new_messages");
    ASSERT_EQ(asked.size(), 1u) << "only the channel the server is ahead in";
    QJsonObject const data = asked[0].json()["command"].toObject()["data"].toObject();
    EXPECT_EQ(data["channel"].toString(), "chan-5");
    EXPECT_EQ(data["message_id"].toString(), "3");
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return storage.getLastMessagesForChannelFast("chan-5").size() == 5; }, 10000));
    MessageList const cache = storage.getLastMessagesForChannelFast("chan-5");
    EXPECT_EQ(ids(cache), range(1, 5));
    EXPECT_TRUE(cache[3]->isOutgoing());
    EXPECT_FALSE(cache[4]->isOutgoing());
    EXPECT_EQ(storage.countUnreadMessages("chan-5"), 2);
    EXPECT_TRUE(storage.hasUnreadMessages());
    EXPECT_EQ(storage.getLastMessage("chan-5")->id(), 5u);
}

TEST_F(MessageStorageTest, UnreadCountsRunBackToTheNewestReadMessage)
{
    MessageStorage storage(core_.get());
    core_->signIn("me");
    QSignalSpy last(&storage, &MessageStorage::lastMessageChanged);
    QSignalSpy unread(&storage, &MessageStorage::unreadCountChanged);
    bool const reads[] = {false, true, false, false};
    for (int i = 0; i < 4; ++i)
        storage.addMessage(message("chan-5", 10 + i, "m", false, reads[i]));
    EXPECT_EQ(storage.countUnreadMessages("chan-5"), 2);
    EXPECT_EQ(last.count(), 4);
    ASSERT_EQ(unread.count(), 4);
    EXPECT_EQ(unread[3][1].toInt(), 2);
    EXPECT_TRUE(storage.hasUnreadMessages());
    EXPECT_EQ(storage.countUnreadMessages("elsewhere"), 0);
    EXPECT_FALSE(storage.getLastMessage("elsewhere"));

    // An id that is not loaded changes nothing and tells the server nothing.
    storage.markMessageRead("chan-5", 99);
    storage.markMessageRead("elsewhere", 12);
    EXPECT_EQ(storage.countUnreadMessages("chan-5"), 2);
    EXPECT_TRUE(waitIdle());
    EXPECT_TRUE(requestsOf("update_message").empty());

    storage.markMessageRead("chan-5", 12);
    EXPECT_EQ(storage.countUnreadMessages("chan-5"), 1);
    EXPECT_EQ(unread.last()[1].toInt(), 1);
    EXPECT_TRUE(waitIdle());
    ASSERT_EQ(requestsOf("update_message").size(), 1u);
    core_->signOut();
    EXPECT_FALSE(storage.getLastMessage("chan-5")) << "nobody signed in";
}

TEST_F(MessageStorageTest, AReceivedCallRecordIsReadWithOneReadMark)
{
    {
        MessageStorage storage(core_.get());
        core_->signIn("me");
        QSignalSpy received(&storage, &MessageStorage::messageReceived);
        QSignalSpy unread(&storage, &MessageStorage::unreadCountChanged);
        emit core_->messageReceived("chan-5", message("chan-5", 20, "hello"));
        emit core_->messageReceived("chan-5", message("chan-5", 21, "are you there"));
        EXPECT_EQ(storage.countUnreadMessages("chan-5"), 2);
        auto call = message("chan-5", 22, "Outgoing call");
        call->setExtension(std::make_shared<MessageCallInfo>(75, MessageCallInfo::Ended));
        emit core_->messageReceived("chan-5", call);
        EXPECT_TRUE(call->isRead());
        EXPECT_EQ(storage.countUnreadMessages("chan-5"), 0);
        EXPECT_EQ(unread.last()[1].toInt(), 0);
        for (auto const& m : storage.getLastMessagesForChannelFast("chan-5"))
            EXPECT_TRUE(m->isRead()) << m->id();
        EXPECT_EQ(received.count(), 3);
        EXPECT_TRUE(waitIdle());
        auto const marks = requestsOf("update_message");
        ASSERT_EQ(marks.size(), 1u);
        QJsonObject const data = marks[0].json()["command"].toObject()["data"].toObject();
        EXPECT_EQ(data["id"].toDouble(), 22.0);
        EXPECT_EQ(data["action"].toString(), "mark_read");
        EXPECT_EQ(data["channel"].toString(), "chan-5");
    }
    MessageList const rows = stored("me", "chan-5");
    ASSERT_EQ(ids(rows), range(20, 22));
    for (auto const& m : rows)
        EXPECT_TRUE(m->isRead()) << "stored read: " << m->id();
    EXPECT_TRUE(rows[2]->extension(core::im::IMessageExtension::CallInfo));
}

TEST_F(MessageStorageTest, SignOutCleansOnlyUnlistedChannelsOfThePreviousOwner)
{
    store("me", "chan-5", 1, 2);
    store("me", "gone", 1, 2);
    store("other", "gone", 1, 2);
    {
        MessageStorage storage(core_.get());
        core_->signIn("me");
        EXPECT_EQ(storage.getLastMessagesForChannelFast("chan-5").size(), 2);
        core_->signOut();
        EXPECT_TRUE(storage.getLastMessagesForChannelFast("chan-5").isEmpty()) << "the caches go with the owner";
    }
    EXPECT_EQ(stored("me", "chan-5").size(), 2);
    EXPECT_TRUE(stored("me", "gone").isEmpty());
    EXPECT_EQ(stored("other", "gone").size(), 2);
}

TEST_F(MessageStorageTest, SentMessagesAndClearedHistories)
{
    {
        MessageStorage storage(core_.get());
        core_->signIn("me");
        auto sent = message("chan-5", 30, "sent", true, true);
        emit core_->messageSent(false, message("chan-5", 31, "failed", true, true));
        emit core_->messageSent(true, sent);
        EXPECT_EQ(ids(storage.getLastMessagesForChannelFast("chan-5")), std::vector<unsigned long long>{30});
        QSignalSpy unread(&storage, &MessageStorage::unreadCountChanged);
        storage.clearHistory("chan-5");
        EXPECT_TRUE(storage.getLastMessagesForChannelFast("chan-5").isEmpty());
        ASSERT_EQ(unread.count(), 1);
        EXPECT_EQ(unread[0][1].toInt(), 0);
        storage.addMessage(message("chan-5", 40, "after"));
    }
    EXPECT_EQ(ids(stored("me", "chan-5")), std::vector<unsigned long long>{40});
}

// The factory, on the own contact of a signed-in core.
class MessageFactoryTest : public MessageStorageTest
{
};

TEST_F(MessageFactoryTest, LongTextsAreCutIntoWholePieces)
{
    core_->signIn("me");
    MessageFactory const factory(core_.get());
    QString const emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case
    {
        char const* name;
        QString text;
        std::vector<int> sizes;
    };
    Case const cases[] = {
        {"2500 characters", QString(2500, 'a'), {1024, 1024, 452}},
        {"exactly 1024", QString(1024, 'a'), {1024}},
        {"a blank middle piece is left out", QString(1024, 'a') + QString(1024, ' ') + "bb", {1024, 2}},
        {"pieces are trimmed", "  padded \n", {6}},
        {"blank", " \t\n ", {}},
        {"empty", "", {}},
        {"a pair across the cut goes whole into the next piece", QString(1023, 'a') + emoji + "b", {1023, 3}},
        {"a pair ending the piece stays", QString(1022, 'a') + emoji + "b", {1024, 1}},
    };
    for (Case const& c : cases) {
        MessageList const pieces = factory.createOutgoingTextMessages(c.text, "chan-5");
        std::vector<int> sizes;
        for (auto const& piece : pieces) {
            sizes.push_back(piece->text().size());
            EXPECT_FALSE(piece->text().at(0).isLowSurrogate()) << c.name;
            EXPECT_FALSE(piece->text().at(piece->text().size() - 1).isHighSurrogate()) << c.name;
            EXPECT_EQ(piece->channel(), "chan-5");
        }
        EXPECT_EQ(sizes, c.sizes) << c.name;
    }
    auto const one = factory.createOutgoingTextMessage("hi", "chan-5");
    EXPECT_TRUE(one->isOutgoing());
    EXPECT_TRUE(one->isRead());
    EXPECT_EQ(one->id(), 0u);
    EXPECT_EQ(one->idText(), "0");
    EXPECT_EQ(one->status(), Message::New);
    EXPECT_EQ(one->senderContact(), core_->myContact().contact());
    EXPECT_EQ(one->senderUserId(), "me");
    EXPECT_LE(qAbs(one->time().secsTo(QDateTime::currentDateTimeUtc())), 5);
    EXPECT_EQ(one->time().timeSpec(), Qt::UTC);
}

// A cut inside a word moves back to the last white space before it, so no word is split between two messages (and
// glued to its neighbour once the pieces are trimmed); a piece without white space is cut where it is full.
TEST_F(MessageFactoryTest, PiecesEndBetweenWords)
{
    core_->signIn("me");
    MessageFactory const factory(core_.get());
    QString const emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 1020 letters and a space, so that a word starting at 1021 crosses the cut at 1024.
    QString const head = QString(1020, 'a') + ' ';
    struct Case
    {
        char const* name;
        QString text;
        std::vector<QString> pieces;
    };
    Case const cases[] = {
        {"a word across the cut goes whole into the next piece",
         head + "wordy tail",
         {QString(1020, 'a'), "wordy tail"}},
        {"a space right at the cut keeps the full piece", QString(1024, 'a') + " next", {QString(1024, 'a'), "next"}},
        {"a space ending the piece keeps the full piece", QString(1023, 'a') + " next", {QString(1023, 'a'), "next"}},
        {"a newline counts as white space", QString(1020, 'a') + "\nwordy", {QString(1020, 'a'), "wordy"}},
        {"only a leading space: the piece is that space, left out",
         ' ' + QString(1100, 'b'),
         {QString(1024, 'b'), QString(76, 'b')}},
        {"no white space at all: cut where full", QString(1030, 'c'), {QString(1024, 'c'), QString(6, 'c')}},
        {"a pair after the last space moves with its word",
         QString(1019, 'a') + ' ' + "xy" + emoji + "z",
         {QString(1019, 'a'), "xy" + emoji + "z"}},
    };
    for (Case const& c : cases) {
        std::vector<QString> texts;
        for (auto const& piece : factory.createOutgoingTextMessages(c.text, "chan-5"))
            texts.push_back(piece->text());
        EXPECT_EQ(texts, c.pieces) << c.name;
    }

    // 2500 characters of words go out as three pieces, each within the limit, and nothing of the words is lost.
    QString words;
    for (int i = 0; words.size() < 2500; ++i)
        words += QStringLiteral("w%1 ").arg(i % 1000, 3, 10, QLatin1Char('0'));
    words.truncate(2500);
    MessageList const pieces = factory.createOutgoingTextMessages(words, "chan-5");
    ASSERT_EQ(pieces.size(), 3);
    QStringList joined;
    for (auto const& piece : pieces) {
        EXPECT_LE(piece->text().size(), MessageFactory::kPieceLength);
        joined << piece->text();
    }
    EXPECT_EQ(joined.join(' '), words.trimmed());
}

TEST_F(MessageFactoryTest, CallRecordsAndContactCardsHaveTheirTexts)
{
    MessageFactory const factory(core_.get());
    struct CallCase
    {
        MessageCallInfo::Status status;
        char const* text;
    };
    CallCase const calls[] = {{MessageCallInfo::Ended, "Outgoing call"},
                              {MessageCallInfo::Rejected, "Declined call"},
                              {MessageCallInfo::NoReply, "No answer"},
                              {MessageCallInfo::Unknown, ""}};
    for (CallCase const& c : calls) {
        auto const made = factory.createVideoCallEndedMessage(c.status, 75, "chan-5");
        EXPECT_EQ(made->text(), c.text);
        auto const info =
            std::dynamic_pointer_cast<MessageCallInfo>(made->extension(core::im::IMessageExtension::CallInfo));
        ASSERT_TRUE(info) << c.text;
        EXPECT_EQ(info->status(), c.status);
        EXPECT_EQ(info->duration(), 75);
        EXPECT_EQ(made->extensions().size(), 1);
    }
    struct CardCase
    {
        QString name, username, email;
        char const* text;
    };
    CardCase const cards[] = {
        {"Ann", "ann1", "a@x.org", "Ann (ann1)"}, {"", "ann1", "a@x.org", "ann1"},
        {"Ann", "", "a@x.org", "Ann (a@x.org)"},  {"Ann", "", "", "Ann"},
        {"", "", "a@x.org", "a@x.org"},           {"%1 %2", "%1", "", "%1 %2 (%1)"},
    };
    for (CardCase const& c : cards) {
        auto const made = factory.createOutgoingContactCardMessage("chan-5", c.name, c.username, c.email);
        EXPECT_EQ(made->text(), c.text);
        auto const card = std::dynamic_pointer_cast<core::im::MessageContactCard>(
            made->extension(core::im::IMessageExtension::ContactCard));
        ASSERT_TRUE(card) << c.text;
        EXPECT_EQ(card->name(), c.name);
        EXPECT_EQ(card->username(), c.username);
        EXPECT_EQ(card->email(), c.email);
    }
}

} // namespace
