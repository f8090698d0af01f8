/*
 * Runs the messaging core against a scripted web API server and a messaging socket server, and
 * checks what it signals, stores and sends. The fixture scripts the answers and builds the API
 * client and the socket; makeCore() then adds the core and slots that write its signals as short
 * strings into vectors. A test usually signs in, changes the script or pushes frames, runs the
 * event loop until a record appears, and compares the records. Earlier rules win over later ones,
 * and the core must go before the socket and client it uses. The last test follows one message
 * between two complete users.
 */
#include "libcore/im/core.h"

#include "libcore/im/contact.h"
#include "libcore/im/message.h"
#include "libcore/im/message_extension.h"
#include "libcore/im/message_storage.h"
#include "libcore/misc/storage_location.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/command_queue.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/network/web/api/logout_command.h"
#include "libcore/network/web/delay_filter.h"
#include "libcore/network/webSocket/client.h"
#include "libcore/network/webSocket/i_channel_client.h"
#include "libcore/settings/network.h"
#include "tests/libcore/im/history_fixtures.h"
#include "tests/libcore/network/webSocket/messaging_server.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace {

namespace api = core::network::web::api;
namespace ws = core::network::web_socket;
using core::im::Contact;
using core::im::ContactEvent;
using core::im::ContactOperation;
using core::im::Message;
using test_support::MessagingServer;
using test_support::WebApiServer;

// The authorize rule hands this out, and the contact list request is checked for carrying it.
QString const kToken = QStringLiteral("TOKEN-IM");

// Puts data into the envelope of a successful answer; without an argument the data is an empty
// object.
QJsonObject success(QJsonValue const& data = QJsonObject())
{
    return {{"status", "success"}, {"data", data}};
}

// With a times value the rule answers that many requests and then gives way to the next one for
// the same command; without it the rule keeps answering. So two "authorize" rules with times 1
// give the first sign-in one token and the second another.
QJsonObject rule(QString const& command, QJsonObject const& result, int times = -1)
{
    QJsonObject made{{"command", command}, {"result", result}};
    if (times >= 0)
        made.insert("times", times);
    return made;
}

QJsonObject contactJson(int id, QString const& userId, QString const& channel, QString const& status = "linked",
                        QString const& name = QString())
{
    return {{"contact_id", id},
            {"user_id", userId},
            {"name", name.isEmpty() ? QStringLiteral("Contact %1").arg(id) : name},
            {"email", QStringLiteral("c%1@example.com").arg(id)},
            {"username", QStringLiteral("c%1").arg(id)},
            {"status", status},
            {"creation_time", "2026-01-01T00:00:00Z"},
            {"im", QJsonObject{{"channel", channel}, {"last_message_id", "0"}}}};
}

// First and last name are sent apart; the core has to join them to "Ann Lee". The two-user test
// copies this object and replaces both ids.
QJsonObject const kMe{
    {"contact_id", 1},   {"user_id", "me-1"},  {"first_name", "Ann"},        {"last_name", "Lee"},
    {"username", "ann"}, {"status", "linked"}, {"email", "ann@example.com"}, {"confirmed_email", true}};

// The id is passed as text because a JSON number held as a double would round large ids, and the
// tests go up to 2^64 - 1. An empty id is used for call signalling, which isn't a stored chat
// message.
QJsonObject channelMessage(QString const& channel, QString const& id, QString const& text = "hello",
                           QString const& from = "u3")
{
    return {{"command", "channel_message"},
            {"data", QJsonObject{{"id", id},
                                 {"time", "2026-06-01T10:00:00Z"},
                                 {"message", text},
                                 {"channel", channel},
                                 {"from", QJsonObject{{"user_id", from}}}}}};
}

QJsonObject contactStatus(QString const& userId, QString const& status)
{
    return {{"command", "contact_status"}, {"data", QJsonObject{{"user_id", userId}, {"status", status}}}};
}

// Wraps a value as an action for the messaging server. An object goes out as a JSON frame; a
// string goes out as it stands, which is how a test sends text that can't be parsed.
QJsonObject send(QJsonValue const& value)
{
    return {{"send", value}};
}

// A member of a channel that writes down every call it gets.
class RecordingClient : public ws::IChannelClient
{
public:
    void onChannelMessage(Message const& message) override { calls.push_back("message:" + message.text()); }
    void onLeaveChannel() override { calls.push_back("leave"); }
    void onUserLeftChannel(QString const& userId, QString const& reason) override
    {
        calls.push_back("left:" + userId + ":" + reason);
    }
    void onUserJoinedChannel(QString const& userId) override { calls.push_back("joined:" + userId); }
    // Seen in these tests: 1 when the socket isn't ready or is lost, 2 when the service answers a
    // join or a message with an error.
    void onChannelError(ws::ErrorCode code) override { calls.push_back(QStringLiteral("error:%1").arg(int(code))); }

    // One list for every kind of call, so that the order between, say, a message and an error can
    // be checked too.
    std::vector<QString> calls;
};

// The switch has no default, so a compiler can warn when an enumerator is added. A value outside
// the cases gives "?", which makes the comparison in the test fail visibly.
QString eventName(ContactEvent event)
{
    switch (event) {
    case ContactEvent::Initial:
        return "Initial";
    case ContactEvent::Added:
        return "Added";
    case ContactEvent::Removed:
        return "Removed";
    case ContactEvent::Changed:
        return "Changed";
    case ContactEvent::Cleared:
        return "Cleared";
    }
    return "?";
}

class ImCoreTest : public ::testing::Test
{
protected:
    // The manager gets the address of network_, which is declared before manager_ and is therefore
    // already constructed.
    ImCoreTest() : manager_(&network_)
    {
        // A client picks up a stored token when it is created, so an earlier test's sign-in has to
        // be forgotten before the client below exists.
        web_test::forgetSignIn();
        removeHistory();
        web_test::quickMessagingSocket(5000);
        // The list has 7 before 3 on purpose: the ascending order the tests expect then has to
        // come from the core and not from the answer.
        contacts_ = QJsonArray{contactJson(7, "u7", "chan-7"), contactJson(3, "u3", "chan-3")};
        // The rules have to be in place before the client exists, since from then on requests can
        // arrive. The messaging server's address is already known, as messaging_ is a member and
        // was built earlier.
        script();
        client_ = std::make_unique<api::Client>(&manager_);
        socket_ = std::make_unique<ws::Client>(client_.get(), false);
    }
    ~ImCoreTest() override
    {
        // The core holds plain pointers to the socket and the client, and the socket one to the
        // client, so they go in this order. The members would be destroyed in the same order by
        // themselves, but only after this body, and the history may be deleted only once the core
        // has let go of it.
        core_.reset();
        socket_.reset();
        client_.reset();
        // The filter belongs to the process and not to the fixture, so it is emptied here instead
        // of being left to the next test.
        core::network::web::setDelayFilter({});
        removeHistory();
    }

    // Deletes the history database and two files that can lie beside it; a journal left by an
    // earlier database must not meet a new one. A file that doesn't exist is no error, since
    // remove() just returns false.
    static void removeHistory()
    {
        for (char const* suffix : {"", "-journal", ".damaged"})
            QFile::remove(core::misc::messageDatabasePath() + suffix);
    }

    // The web API's answers: first the test's own rules, then the standing ones.
    void script()
    {
        // Works on a copy, so extra_ keeps just the test's own rules and repeated calls don't pile
        // up the standing ones. Changes to extra_, contacts_ or revision_ reach the server with
        // the next call of script(), not before.
        QJsonArray rules = extra_;
        rules.append(rule("authorize", success(QJsonObject{{"access_token", kToken}})));
        rules.append(rule("deauthorize", QJsonObject{{"status", "success"}}));
        rules.append(rule("ws_authorize", success(QJsonObject{{"url", messaging_.url()}, {"cookie", "COOKIE-IM"}})));
        rules.append(
            rule("get_contact_list",
                 success(QJsonObject{{"revision", revision_}, {"my_contact", kMe}, {"contact_list", contacts_}})));
        rules.append(
            rule("send_message_to_channel", success(QJsonObject{{"id", "9001"}, {"time", "2026-06-01T11:00:00Z"}})));
        rules.append(rule("end_video_call", success(QJsonObject{{"id", "9002"}, {"time", "2026-06-01T11:00:01Z"}})));
        api_.setScript(rules);
    }

    // Kept out of the constructor so that a test can script its own contact list first. The core
    // is also the context object of these connections, so the slots end with it, while the records
    // stay in the fixture and can be read afterwards.
    void makeCore()
    {
        core_ = std::make_unique<core::im::Core>(client_.get(), socket_.get());
        auto* c = core_.get();
        QObject::connect(c, &core::im::Core::contactListChanged, c,
                         [this](ContactEvent event, std::shared_ptr<Contact> const& contact) {
                             // Clearing concerns the whole list and comes without a contact, so
                             // the id is added just when there is one: "Added 11", but plain
                             // "Cleared".
                             events_.push_back(eventName(event) +
                                               (contact ? " " + QString::number(contact->id()) : ""));
                         });
        QObject::connect(c, &core::im::Core::operationFinished, c, [this](ContactOperation operation) {
            events_.push_back(QStringLiteral("finished %1").arg(int(operation)));
        });
        QObject::connect(c, &core::im::Core::operationError, c, [this](ContactOperation operation, QString const& t) {
            events_.push_back(QStringLiteral("error %1 %2").arg(int(operation)).arg(t));
        });
        QObject::connect(c, &core::im::Core::myContactChanged, c, [this](std::shared_ptr<Contact> const& contact) {
            // After a sign-out the own contact has no user id, so the entry is "me " with its
            // trailing space.
            events_.push_back("me " + contact->userId());
        });
        QObject::connect(c, &core::im::Core::contactOnlineChanged, c, [this](int id, bool online) {
            presence_.push_back(QStringLiteral("%1 %2").arg(id).arg(online ? "on" : "off"));
        });
        // The status is read back from the core inside the slot, so the record also shows that the
        // new value is in place when the signal arrives.
        QObject::connect(c, &core::im::Core::statusChanged, c, [this] { statuses_.push_back(core_->getStatus()); });
        QObject::connect(c, &core::im::Core::messageSent, c, [this](bool ok, std::shared_ptr<Message> const& m) {
            sent_.push_back({ok, m});
        });
        QObject::connect(c, &core::im::Core::newOutgoingMessage, c,
                         [this](std::shared_ptr<Message> const&) { ++outgoing_; });
        QObject::connect(c, &core::im::Core::messageReceived, c,
                         [this](QString const& channel, std::shared_ptr<Message> const& m) {
                             received_.push_back(channel + " " + m->idText());
                         });
    }

    // Waits for three things that finish independently: the web API's authorization, the core
    // being online over the socket, and the end of the contact list. An old "finished 7" left in
    // events_ would satisfy the third, so clear the records before signing in a second time.
    bool signIn()
    {
        if (!client_->pushCommand(new api::LoginCommand("ann@example.com", "pw")))
            return false;
        return test_support::eventuallyRunningEvents(
            [&] { return client_->status() == api::Client::Authorized && core_->getStatus() == 1 && listed(); }, 10000);
    }
    // The end of a list is recorded as "finished 7", 7 being the number of
    // ContactOperation::ContactList. Tests clear the records before waiting on this for a later
    // list.
    bool listed() const
    {
        for (QString const& e : events_) {
            if (e == QStringLiteral("finished %1").arg(int(ContactOperation::ContactList)))
                return true;
        }
        return false;
    }
    // Waits for the API client alone. The socket may still be closing or coming back when this
    // returns, so tests that need it wait for isReady() themselves.
    bool signOut()
    {
        if (!client_->pushCommand(new api::LogoutCommand(client_->accessToken())))
            return false;
        return test_support::eventuallyRunningEvents([&] { return client_->status() == api::Client::Unauthorized; });
    }

    // Used before checking that something did not happen: once the queue is empty, no answer is
    // still on its way that could produce a late signal.
    bool waitIdle()
    {
        return test_support::eventuallyRunningEvents([&] { return client_->queue()->isEmpty(); });
    }

    // Gives the matching requests in the order the server lists them, so index 0 is the first and
    // back() the latest.
    std::vector<test_support::WebApiRequest> requestsOf(QString const& word) const
    {
        std::vector<test_support::WebApiRequest> found;
        for (auto const& request : api_.requests()) {
            if (request.command() == word)
                found.push_back(request);
        }
        return found;
    }
    QJsonObject lastData(QString const& word) const
    {
        auto const found = requestsOf(word);
        // A command that was not sent gives an empty object, so the caller's comparison fails
        // instead of reading past an empty vector.
        return found.empty() ? QJsonObject() : found.back().json().value("command").toObject().value("data").toObject();
    }

    // Pushes the frames, then one presence report for a marker user, and waits for that report: the socket keeps
    // the order, so everything before it has been handled.
    bool push(QJsonArray const& frames)
    {
        QJsonArray actions;
        for (auto const& frame : frames)
            actions.append(send(frame));
        QString const marker = QStringLiteral("marker-%1").arg(++markers_);
        actions.append(send(contactStatus(marker, "online")));
        // Taken before the frames go out. The size is compared as well as the last entry, because
        // that entry may still be the marker of an earlier push. For one report about u3,
        // presence_ grows by "3 on" and then "-1 on", the marker being unknown to the contact
        // list.
        size_t const before = presence_.size();
        messaging_.act(actions);
        return test_support::eventuallyRunningEvents(
            [&] { return presence_.size() > before && presence_.back() == QStringLiteral("-1 on"); });
    }

    // The texts the socket client sent after the authorization, as JSON objects.
    std::vector<QJsonObject> sentFrames() const
    {
        std::vector<QJsonObject> frames;
        for (auto const& event : messaging_.events("text")) {
            // Text that isn't a JSON object becomes an empty object here; its command isn't
            // "authorization", so it is still counted.
            QJsonObject const object = QJsonDocument::fromJson(event.text().toUtf8()).object();
            if (object.value("command").toString() != "authorization")
                frames.push_back(object);
        }
        return frames;
    }
    bool waitFrames(size_t count)
    {
        // Asks for at least this many, so a frame too many doesn't make the wait time out; the
        // caller looks at the single frames.
        return test_support::eventuallyRunningEvents([&] { return sentFrames().size() >= count; });
    }

    // Empties the records but leaves the script's inputs and the marker counter alone, so the next
    // push still uses a new marker user.
    void clearRecords()
    {
        events_.clear();
        presence_.clear();
        statuses_.clear();
        sent_.clear();
        received_.clear();
        outgoing_ = 0;
    }

    // The servers outlive the clients.
    WebApiServer api_;
    MessagingServer messaging_;
    core::settings::Network network_;
    core::network::Manager manager_;
    std::unique_ptr<api::Client> client_;
    std::unique_ptr<ws::Client> socket_;
    std::unique_ptr<core::im::Core> core_;

    // The test's own rules. script() places them before the standing ones, so a rule here
    // overrides the standing answer to the same command.
    QJsonArray extra_;
    QJsonArray contacts_;
    // Sent with the contact list. The core skips a list whose revision equals the one it has
    // recorded, so a test raises this number to have a changed list merged.
    int revision_ = 10;
    int markers_ = 0;

    std::vector<QString> events_;
    std::vector<QString> presence_;
    std::vector<int> statuses_;
    // Holds the message pointer itself, so a test can check that the signal carries the very
    // object it sent.
    std::vector<std::pair<bool, std::shared_ptr<Message>>> sent_;
    std::vector<QString> received_;
    int outgoing_ = 0;
};

} // namespace

TEST_F(ImCoreTest, SignedOutItSendsNoCommandAndAMessageFailsAtOnce)
{
    makeCore();
    // Across these tests the status is -1 before any sign-in has been tried, 1 when online, and 0
    // after a failed sign-in, a lost socket or a sign-out.
    EXPECT_EQ(core_->getStatus(), -1);
    EXPECT_EQ(core_->myContact().contact()->id(), -1);

    // The id matches an entry of the scripted list, so it's the missing sign-in and not a bad id
    // that stops the calls below.
    auto contact = std::make_shared<Contact>(3, "three");
    core_->contactAdd("bob", "bob@example.com", "Bob");
    core_->contactDelete(contact);
    core_->contactApprove(contact);
    core_->getHistory("chan-3", core::im::IMessageCore::kNewestPage);
    core_->getNewMessages("chan-3", 5);
    core_->messageRead("chan-3", 5);

    auto message = core::im::MessageFactory(core_.get()).createOutgoingTextMessage("lost?", "chan-3");
    core_->sendMessage(message);
    // Nobody to send it for: it fails at once instead of waiting for ever.
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_FALSE(sent_[0].first);
    // The event loop hasn't run since sendMessage(), so this record shows that the failure is
    // reported from inside the call. The message isn't announced as outgoing either, which is why
    // outgoing_ stays 0 below.
    EXPECT_EQ(sent_[0].second, message);
    EXPECT_EQ(message->status(), Message::Failed);
    EXPECT_EQ(outgoing_, 0);

    // Gives a command pushed by mistake the time to reach the server; checking the requests
    // straight away would prove nothing.
    ASSERT_TRUE(waitIdle());
    for (char const* word : {"contact_operation", "get_messages_history", "get_new_messages", "update_message",
                             "send_message_to_channel", "get_contact_list"})
        EXPECT_TRUE(requestsOf(word).empty()) << word;

    // A sign-in that fails: the first status reaction, from -1 to 0.
    extra_ = QJsonArray{rule("authorize", QJsonObject{{"status", "error_token"}})};
    // Without this call the server would still answer from the script of the constructor, and the
    // sign-in would succeed.
    script();
    ASSERT_TRUE(client_->pushCommand(new api::LoginCommand("ann@example.com", "bad")));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !statuses_.empty(); }));
    EXPECT_EQ(statuses_, std::vector<int>{0});
    EXPECT_EQ(core_->getStatus(), 0);
}

// One long run through a session, in which later steps build on earlier ones: the messages sent
// and received in the first half decide the activity times checked afterwards, and the sign-out at
// the end needs the list that was filled at the start.
TEST_F(ImCoreTest, SignInFillsTheListGoesOnlineSendsReceivesFetchesAndMarks)
{
    makeCore();
    ASSERT_TRUE(signIn());
    // The first list in ascending contact id, then its end, then the own contact once.
    EXPECT_EQ(events_, (std::vector<QString>{"Cleared", "Initial 3", "Initial 7", "finished 7", "me me-1"}));
    EXPECT_EQ(core_->getContactIds(), (QList<int>{3, 7}));
    EXPECT_EQ(core_->myContact().contact()->name(), "Ann Lee");
    EXPECT_TRUE(core_->myContact().hasConfirmedEmail());
    EXPECT_EQ(statuses_.back(), 1);
    ASSERT_EQ(requestsOf("get_contact_list").size(), 1u);
    EXPECT_EQ(requestsOf("get_contact_list")[0].json().value("access_token").toString(), kToken);

    // Looking contacts up.
    EXPECT_EQ(core_->getContactByUserId("me-1"), core_->myContact().contact());
    EXPECT_EQ(core_->getContactByUserId("u7"), core_->getContact(7));
    EXPECT_EQ(core_->getContactByUserId("nobody"), nullptr);
    // -1 is the id of a contact that has none, such as the own contact before signing in, so a
    // lookup must not find anything under it. 4 is a usable id that isn't in the list.
    EXPECT_EQ(core_->getContact(-1), nullptr);
    EXPECT_EQ(core_->getContact(4), nullptr);

    // Without messages, or with only messages older than the contact, the activity is the creation time.
    EXPECT_EQ(core_->lastContactActivity(core_->getContact(7)), core_->getContact(7)->creationTime());
    auto older = history_test::message("chan-7", 3);
    // The scripted contacts were created on 1 January 2026, so a message of 1 December 2025 must
    // not move the activity back a month.
    older->setTime(QDateTime(QDate(2025, 12, 1), QTime(0, 0), Qt::UTC));
    core_->getMessageStorage()->addMessage(older);
    EXPECT_EQ(core_->lastContactActivity(core_->getContact(7)), core_->getContact(7)->creationTime());

    // Sending: a text, and a call record through the end-of-call command.
    core::im::MessageFactory const factory(core_.get());
    auto text = factory.createOutgoingTextMessage("hi there", "chan-3");
    auto call = factory.createVideoCallEndedMessage(core::im::MessageCallInfo::Ended, 42, "chan-7");
    core_->sendMessage(text);
    // Sending is set during the call, before any answer can have been handled.
    EXPECT_EQ(text->status(), Message::Sending);
    core_->sendMessage(call);
    EXPECT_EQ(outgoing_, 2);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return sent_.size() == 2; }));
    EXPECT_TRUE(sent_[0].first);
    // Both answers are recorded in the order of the calls. The text's id, 9001, comes from the
    // answer, since a message has no service id before it is sent.
    EXPECT_EQ(sent_[0].second, text);
    EXPECT_EQ(text->status(), Message::Sent);
    EXPECT_EQ(text->id(), 9001u);
    EXPECT_TRUE(sent_[1].first);
    EXPECT_EQ(call->status(), Message::Sent);
    EXPECT_EQ(lastData("send_message_to_channel").value("text").toString(), "hi there");
    EXPECT_EQ(requestsOf("end_video_call").size(), 1u);

    // A failed send ends in status 4.
    extra_ = QJsonArray{rule("send_message_to_channel", QJsonObject{{"status", "error"}})};
    // The refusing rule now precedes the standing one for the same command. Rules for other
    // commands are unaffected.
    script();
    auto refused = factory.createOutgoingTextMessage("refused", "chan-3");
    core_->sendMessage(refused);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return sent_.size() == 3; }));
    EXPECT_FALSE(sent_[2].first);
    EXPECT_EQ(refused->status(), Message::Failed);

    // Receiving: announced, kept by the storage, own messages known by the sender.
    ASSERT_TRUE(push(QJsonArray{channelMessage("chan-3", "77", "from three", "u3"),
                                channelMessage("chan-3", "78", "from me elsewhere", "me-1")}));
    EXPECT_EQ(received_, (std::vector<QString>{"chan-3 77", "chan-3 78"}));
    auto const& kept = core_->getMessageStorage()->getLastMessagesForChannelFast("chan-3");
    // The channel also holds the messages sent above, so a lower bound is asked for. It is an
    // ASSERT because back() needs a list that isn't empty.
    ASSERT_GE(kept.size(), 2);
    EXPECT_EQ(kept.back()->id(), 78u);
    // This one came over the socket but was sent by "me-1", the own user id, so it counts as
    // outgoing while its status is still Received.
    EXPECT_TRUE(kept.back()->isOutgoing());
    EXPECT_EQ(kept.back()->status(), Message::Received);
    EXPECT_EQ(kept.back()->time(), QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(core_->lastContactActivity(core_->getContact(3)),
              core_->getMessageStorage()->getLastMessage("chan-3")->time());
    // chan-7 holds the message of December 2025 and the call record; the newer of the two is the
    // call, and it is later than the contact's creation time.
    EXPECT_EQ(core_->lastContactActivity(core_->getContact(7)), call->time());

    // Fetching and marking read: each answer comes back as its signal.
    extra_ = QJsonArray{
        rule("get_messages_history",
             success(QJsonObject{{"end", true},
                                 {"messages", QJsonArray{QJsonObject{{"id", "5"},
                                                                     {"message", "old"},
                                                                     {"time", "2026-05-01T00:00:00Z"},
                                                                     {"from", QJsonObject{{"user_id", "u3"}}}}}}})),
        rule("get_new_messages",
             success(QJsonObject{{"messages", QJsonArray{}}, {"total_new", "4"}, {"total_unread", "2"}}))};
    script();
    // The three answers share one list, so the comparison also checks that they come back in the
    // order they were asked for.
    std::vector<QString> got;
    QObject::connect(core_.get(), &core::im::Core::messagesHistoryGot, core_.get(),
                     [&](bool ok, QString const& channel, core::im::MessageList const& list, bool end) {
                         got.push_back(
                             QStringLiteral("history %1 %2 %3 %4").arg(ok).arg(channel).arg(list.size()).arg(end));
                     });
    QObject::connect(core_.get(), &core::im::Core::messagesNewGot, core_.get(),
                     [&](bool ok, QString const& channel, core::im::MessageList const&, int total, int unread) {
                         got.push_back(QStringLiteral("new %1 %2 %3 %4").arg(ok).arg(channel).arg(total).arg(unread));
                     });
    QObject::connect(core_.get(), &core::im::Core::messageReaded, core_.get(),
                     [&](bool ok, QString const& channel, unsigned long long id) {
                         got.push_back(QStringLiteral("read %1 %2 %3").arg(ok).arg(channel).arg(id));
                     });
    core_->getHistory("chan-3", 77);
    core_->getNewMessages("chan-7", 12);
    core_->messageRead("chan-3", 78);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return got.size() == 3; }));
    // Booleans print as 1: the history entry reads succeeded, chan-3, one message, end reached.
    // The service sends the two totals as the texts "4" and "2", and they arrive in the signal as
    // numbers.
    EXPECT_EQ(got, (std::vector<QString>{"history 1 chan-3 1 1", "new 1 chan-7 4 2", "read 1 chan-3 78"}));
    // Message ids leave as text in the requests, too.
    EXPECT_EQ(lastData("get_messages_history").value("message_id").toString(), "77");
    EXPECT_EQ(lastData("get_new_messages").value("message_id").toString(), "12");
    EXPECT_EQ(lastData("update_message").value("channel").toString(), "chan-3");

    // Signing out: offline, the own contact emptied, the list cleared.
    clearRecords();
    // Status and own contact have been reset by the time the client shows Unauthorized, so the
    // checks below need no further wait.
    ASSERT_TRUE(signOut());
    EXPECT_EQ(statuses_, std::vector<int>{0});
    EXPECT_EQ(events_, (std::vector<QString>{"me ", "Cleared"}));
    EXPECT_EQ(core_->myContact().contact()->id(), -1);
    EXPECT_TRUE(core_->getContactIds().isEmpty());
}

TEST_F(ImCoreTest, ContactOperationsUpdateTheListAndTheirRevisionSkipsTheSameList)
{
    makeCore();
    ASSERT_TRUE(signIn());
    clearRecords();
    // Keeps the object from the first list alive, so that it can be compared with the one that
    // takes its place after the change.
    std::shared_ptr<Contact> const three = core_->getContact(3);

    // A contact in an operation's answer differs from a list entry: its id is text, and the
    // creation time stands under "creation_date". The core accepts the text id here, although the
    // same form in a list is left out.
    auto answerContact = [](QString const& id, QString const& userId, QString const& channel, QString const& name) {
        return QJsonObject{{"contact_id", id},
                           {"user_id", userId},
                           {"name", name},
                           {"status", "pending_out"},
                           {"creation_date", "2026-02-01T00:00:00Z"},
                           {"im", QJsonObject{{"channel", channel}}}};
    };
    // Each rule answers one request, so they are used up in the order of the calls below: add,
    // change, delete, the refused ban, and the approval. Reordering the calls means reordering the
    // rules.
    extra_ = QJsonArray{
        rule("contact_operation",
             success(QJsonObject{{"revision", 11}, {"contact", answerContact("5", "u5", "chan-5", "Five")}}), 1),
        rule("contact_operation",
             success(QJsonObject{{"revision", 12}, {"contact", answerContact("3", "u3", "chan-3", "Three renamed")}}),
             1),
        rule("contact_operation", success(QJsonObject{{"revision", 13}}), 1),
        rule("contact_operation", QJsonObject{{"status", "error"}, {"data", QJsonObject{{"message", "no such user"}}}},
             1),
        rule("contact_operation", success(QJsonObject{{"revision", 14}}), 1)};
    // The list the service would give after the change: the same revision as the change's answer.
    revision_ = 12;
    script();

    core_->contactAdd("c5", "c5@example.com", "Five");
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return events_.size() == 2; }));
    // The number after "finished" is the operation. By the calls in this test 0 is adding, 1
    // approving, 2 banning, 3 changing and 5 deleting.
    EXPECT_EQ(events_, (std::vector<QString>{"Added 5", "finished 0"}));
    EXPECT_EQ(lastData("contact_operation").value("operation_type").toString(), "add");

    core_->contactChange(3, "c3", "c3@example.com", "Three renamed");
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return events_.size() == 4; }));
    // The list signal comes before the end of the operation, so a slot for operationFinished
    // already finds the changed contact.
    EXPECT_EQ(events_[2], "Changed 3");
    EXPECT_EQ(events_[3], "finished 3");
    // The answer's object takes the place of the old one.
    EXPECT_NE(core_->getContact(3), three);
    EXPECT_EQ(core_->getContact(3)->name(), "Three renamed");

    // The service tells the list changed; its answer has the revision the change recorded: nothing at all.
    ASSERT_TRUE(push(QJsonArray{QJsonObject{{"command", "contact_list_changed"}}}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return requestsOf("get_contact_list").size() == 2; }));
    // The request being counted says nothing about its answer. The queue has to run empty before
    // "no further event" means anything; the count stays at the four from adding and changing.
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(events_.size(), 4u);

    // Held here because the list gives the contact up; the status can then still be read from the
    // object.
    std::shared_ptr<Contact> const seven = core_->getContact(7);
    core_->contactDelete(seven);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return events_.size() == 6; }));
    EXPECT_EQ(events_[4], "Removed 7");
    EXPECT_EQ(events_[5], "finished 5");
    // Whoever still holds the object can tell from the status that the contact has gone.
    EXPECT_EQ(seven->status(), core::im::ContactRemoved);
    EXPECT_EQ(core_->getContact(7), nullptr);

    // A refused operation brings the service's words; an approval changes nothing here.
    core_->contactBan(core_->getContact(5));
    // Sent without waiting for the ban's answer. The two answers still come back in the order of
    // the calls, the error of the ban first.
    core_->contactApprove(core_->getContact(5));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return events_.size() == 8; }));
    EXPECT_EQ(events_[6], "error 2 no such user");
    EXPECT_EQ(events_[7], "finished 1");
    // 7 was deleted and 5 added. The refused ban left 5 in the list.
    EXPECT_EQ(core_->getContactIds(), (QList<int>{3, 5}));
}

// Walks through four lists in one session, unchanged, changed, repeated and built anew after a
// sign-out, and finally reads the history file. The expected number of list requests grows with
// the steps, so a step added in between shifts it.
TEST_F(ImCoreTest, AMergeReportsEachChangeAndTakesTheHistoriesOfContactsThatWent)
{
    contacts_ =
        QJsonArray{contactJson(3, "u3", "chan-3"), contactJson(7, "u7", "chan-7"), contactJson(9, "u9", "chan-9")};
    script();
    makeCore();
    ASSERT_TRUE(signIn());
    // One message in each conversation, so that the file can show at the end whose history was
    // dropped.
    for (QString const channel : {"chan-3", "chan-7", "chan-9"})
        core_->getMessageStorage()->addMessage(history_test::message(channel, 100, "kept?"));
    std::shared_ptr<Contact> const three = core_->getContact(3);
    std::shared_ptr<Contact> const seven = core_->getContact(7);

    // The first fill recorded no revision: the same list again is merged and finds nothing to report.
    clearRecords();
    ASSERT_TRUE(push(QJsonArray{QJsonObject{{"command", "contact_list_changed"}}}));
    // The wait works because the sign-in's "finished 7" was cleared above; otherwise it would end
    // before the answer had come.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return listed(); }));
    EXPECT_EQ(events_, std::vector<QString>{"finished 7"});

    // 3 goes, 7 declines, 11 comes, 9 stays as it was.
    clearRecords();
    revision_ = 20;
    contacts_ = QJsonArray{contactJson(7, "u7", "chan-7", "declined"), contactJson(9, "u9", "chan-9"),
                           contactJson(11, "u11", "chan-11")};
    script();
    ASSERT_TRUE(push(QJsonArray{QJsonObject{{"command", "contact_list_changed"}}}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return listed(); }));
    // The order is by kind: additions, then removals, then changes, then the end of the list.
    // Contact 9 is equal to its old entry and isn't mentioned.
    EXPECT_EQ(events_, (std::vector<QString>{"Added 11", "Removed 3", "Changed 7", "finished 7"}));
    EXPECT_EQ(three->status(), core::im::ContactRemoved);
    // The listed object is updated in place.
    EXPECT_EQ(core_->getContact(7), seven);
    // The pointer taken after the sign-in therefore shows the new status, unlike after
    // contactChange(), whose answer brings a new object.
    EXPECT_EQ(seven->status(), core::im::ContactDeclined);
    EXPECT_EQ(core_->getContactIds(), (QList<int>{7, 9, 11}));

    // The same revision again: nothing, not even the end of the list.
    clearRecords();
    ASSERT_TRUE(push(QJsonArray{QJsonObject{{"command", "contact_list_changed"}}}));
    // The fourth request counts the sign-in, the unchanged list, the changed list and this one.
    // Since no event is expected, the request is the one thing to wait for.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return requestsOf("get_contact_list").size() == 4; }));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(events_.empty());

    // Signed out and in again: the list is built afresh, whatever the revision.
    ASSERT_TRUE(signOut());
    // Drops the "me " and "Cleared" that signing out recorded, so the comparison covers the
    // sign-in alone.
    clearRecords();
    ASSERT_TRUE(signIn());
    EXPECT_EQ(events_,
              (std::vector<QString>{"Cleared", "Initial 7", "Initial 9", "Initial 11", "finished 7", "me me-1"}));

    // In the file: the removed contact's and the declined contact's conversations are gone, 9's is there.
    core_.reset();
    QString const file = core::misc::messageDatabasePath();
    // The core has been destroyed by now, so the query sees what reached the file and not what the
    // storage held in memory. A row reads channel, then count; chan-11 had no message and gives no
    // row.
    EXPECT_EQ(history_test::rows(file, "SELECT channel_id, count(*) FROM message GROUP BY channel_id ORDER BY 1;"),
              "chan-9|1");
}

// Follows channel membership through a session: joining, routing of frames, losing the socket,
// coming back, and signing out. The members are plain objects of the test that the core calls
// through the pointer given to joinChannel().
TEST_F(ImCoreTest, ChannelsRouteEachCommandToTheirMember)
{
    makeCore();
    RecordingClient early;
    // Not ready before signing in: refused at once, nothing registered.
    if (!socket_->isReady()) {
        // The refusal arrives inside the call, before the event loop runs.
        core_->joinChannel("call-1", &early);
        EXPECT_EQ(early.calls, std::vector<QString>{"error:1"});
    }
    ASSERT_TRUE(signIn());
    // Frames sent up to here belong to the sign-in. Later indexes are counted from this offset.
    size_t const framesBefore = sentFrames().size();

    RecordingClient first;
    RecordingClient second;
    RecordingClient other;
    core_->joinChannel("call-1", &first);
    // A second join of the same channel replaces the member: from here on second gets what
    // concerns call-1, and first gets nothing in the whole test.
    core_->joinChannel("call-1", &second);
    core_->joinChannel("call-2", &other);
    core_->sendMessage(QStringLiteral("call-1"), QStringLiteral("{\"type\":\"ready\"}"));
    core_->leaveChannel("never-joined");
    // Five calls make five frames. The repeated join and the leave of a channel nobody joined are
    // sent as well, so the message stands at offset 3 and that leave at offset 4.
    ASSERT_TRUE(waitFrames(framesBefore + 5));
    auto const frames = sentFrames();
    // QJsonObject keeps its keys sorted, so the compact text is the same on every run and can be
    // compared as a string.
    EXPECT_EQ(QJsonDocument(frames[framesBefore]).toJson(QJsonDocument::Compact),
              R"({"command":"channel_join","data":{"channel":"call-1"}})");
    EXPECT_EQ(frames[framesBefore + 3].value("data").toObject().value("message").toString(), "{\"type\":\"ready\"}");
    EXPECT_EQ(frames[framesBefore + 4].value("command").toString(), "channel_leave");

    std::vector<QString> signals_;
    QObject::connect(core_.get(), &core::im::Core::onLeaveChannel, core_.get(),
                     [&](QString const& channel) { signals_.push_back("leave " + channel); });
    QObject::connect(core_.get(), &core::im::Core::onUserLeftChannel, core_.get(),
                     [&](QString const& channel, QString const& user, QString const& reason) {
                         signals_.push_back("left " + channel + " " + user + " " + reason);
                     });
    QObject::connect(
        core_.get(), &core::im::Core::onVideoCallInvitation, core_.get(),
        [&](QString const& channel, QString const& from) { signals_.push_back("invite " + channel + " " + from); });
    // The first frame goes to call-1's member. The second has neither member nor id and is
    // dropped. The refused join reaches call-2's member and the refused message call-1's, while
    // the successful join causes no call. Joined, left and leave go to the member of the channel
    // they name; a leave that names no channel is ignored, and the invitation becomes a signal
    // without any member.
    ASSERT_TRUE(push(QJsonArray{
        channelMessage("call-1", "", "sdp for the member"),
        channelMessage("call-3", "", "nobody's, no id"),
        QJsonObject{{"command", "channel_join"},
                    {"result", QJsonObject{{"status", "ERROR"},
                                           {"data", QJsonObject{{"channel", "call-2"}, {"message", "full"}}}}}},
        QJsonObject{{"command", "channel_join"},
                    {"result", QJsonObject{{"status", "Success"}, {"data", QJsonObject{{"channel", "call-1"}}}}}},
        QJsonObject{{"command", "channel_message"},
                    {"result", QJsonObject{{"status", "error"}, {"data", QJsonObject{{"channel", "call-1"}}}}}},
        QJsonObject{{"command", "channel_joined"}, {"data", QJsonObject{{"channel", "call-1"}, {"user_id", "u3"}}}},
        QJsonObject{{"command", "channel_left"},
                    {"data", QJsonObject{{"channel", "call-1"}, {"user_id", "u3"}, {"reason", "HANGUP"}}}},
        QJsonObject{{"command", "channel_leave"}, {"data", QJsonObject{{"channel", "call-2"}}}},
        QJsonObject{{"command", "channel_leave"}, {"data", QJsonObject()}},
        QJsonObject{{"command", "video_call_invitation"},
                    {"data", QJsonObject{{"channel", "call-9"}, {"from", QJsonObject{{"user_id", "u7"}}}}}},
        // A word that differs from a known one only in case is no command.
        QJsonObject{{"command", "Video_Call_Invitation"},
                    {"data", QJsonObject{{"channel", "call-8"}, {"from", QJsonObject{{"user_id", "u7"}}}}}},
    }));
    EXPECT_TRUE(first.calls.empty());
    // The reason "HANGUP" arrives in lower case. "ERROR" and "error" both count as a failure, so
    // the result's status is compared without regard to case, unlike the command word.
    EXPECT_EQ(second.calls,
              (std::vector<QString>{"message:sdp for the member", "error:2", "joined:u3", "left:u3:hangup"}));
    EXPECT_EQ(other.calls, (std::vector<QString>{"error:2", "leave"}));
    // Leaving and being left are told both to the member and by signal. The message and the errors
    // went to the members alone.
    EXPECT_EQ(signals_, (std::vector<QString>{"left call-1 u3 hangup", "leave call-2", "invite call-9 u7"}));
    // Neither message frame above may be taken for a chat message: one had a member, the other had
    // no id.
    EXPECT_TRUE(received_.empty());

    // The socket is lost: each member hears once; one that leaves while it is down hears once more, and is gone.
    core_->leaveChannel("call-2");
    messaging_.act(QJsonArray{QJsonObject{{"drop", true}}});
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !socket_->isReady(); }));
    // The API client is still signed in; losing the socket alone is enough to go from 1 to 0.
    EXPECT_EQ(core_->getStatus(), 0);
    EXPECT_EQ(second.calls.back(), "error:1");
    size_t const secondCalls = second.calls.size();
    core_->leaveChannel("call-1");
    // The extra call comes from within leaveChannel(), since no answer from the service can be
    // expected while the socket is down.
    EXPECT_EQ(second.calls.size(), secondCalls + 1);
    // call-2 was given up before the drop, so its member hears nothing of the loss and keeps its
    // two calls.
    EXPECT_EQ(other.calls.size(), 2u);
    // The socket reconnects by itself; no new sign-in is made here.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return core_->getStatus() == 1; }, 10000));
    messaging_.act(QJsonArray{QJsonObject{{"drop", true}}});
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return core_->getStatus() == 0; }));
    // The second loss isn't reported to this member, because leaving while the socket was down
    // removed it.
    EXPECT_EQ(second.calls.size(), secondCalls + 1);

    // While the socket is coming back, a join is refused at once and registers nothing: a message for that
    // channel is nobody's and goes to the storage.
    RecordingClient late;
    core_->joinChannel("call-5", &late);
    EXPECT_EQ(late.calls, std::vector<QString>{"error:1"});
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return core_->getStatus() == 1; }, 10000));
    ASSERT_TRUE(push(QJsonArray{channelMessage("call-5", "31", "for the chat")}));
    // Still just the refusal. Had the failed join been registered, this message would have gone to
    // late and not to the storage.
    EXPECT_EQ(late.calls.size(), 1u);
    EXPECT_EQ(received_, std::vector<QString>{"call-5 31"});

    // Signing out keeps the registrations and reports no loss, neither of the socket it closes nor of a later one.
    RecordingClient stays;
    core_->joinChannel("call-7", &stays);
    ASSERT_TRUE(signOut());
    // The socket becomes ready again although nobody is signed in, so the drop below hits a later
    // socket than the one the sign-out closed.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return socket_->isReady(); }, 10000));
    messaging_.act(QJsonArray{QJsonObject{{"drop", true}}});
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !socket_->isReady(); }));
    EXPECT_TRUE(stays.calls.empty());
    // The status stays 0 as well: a ready socket without a sign-in doesn't count as online.
    EXPECT_EQ(core_->getStatus(), 0);
}

// Checks the word that means online, then the memory for users who aren't contacts yet: reports
// about them are kept up to a limit, and the oldest go first.
TEST_F(ImCoreTest, PresenceIsKeptForContactsThatArriveLaterWithinABound)
{
    makeCore();
    ASSERT_TRUE(signIn());
    struct Case
    {
        char const* word;
        bool online;
    };
    // The word is matched as a whole and without regard to case. Whatever else comes counts as
    // offline, even "online " with a trailing space.
    Case const cases[] = {{"online", true}, {"ONLINE", true},   {"OnLine", true}, {"offline", false},
                          {"away", false},  {"online ", false}, {"", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.word);
        presence_.clear();
        ASSERT_TRUE(push(QJsonArray{contactStatus("u3", c.word)}));
        // push() adds its marker's report behind this one, so with presence_ just cleared the
        // front entry belongs to u3.
        EXPECT_EQ(presence_.front(), QStringLiteral("3 %1").arg(c.online ? "on" : "off"));
        EXPECT_EQ(core_->getContact(3)->isOnline(), c.online);
    }

    // Strangers: reported with -1 and remembered; a flood keeps only the newest reports.
    presence_.clear();
    QJsonArray flood;
    // The users are s0 to s99999, in that order. They go out in a single call, so the core has to
    // cope with them back to back.
    for (int i = 0; i < 100000; ++i)
        flood.append(send(contactStatus(QStringLiteral("s%1").arg(i), "online")));
    QElapsedTimer timer;
    timer.start();
    messaging_.act(flood);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return presence_.size() >= 100000; }, 50000));
    EXPECT_LT(timer.elapsed(), 50000);
    EXPECT_EQ(presence_.front(), "-1 on");
    // The markers of the pushes above count too; the bound holds them all.
    EXPECT_EQ(core_->onlineUserIdCount(), core::im::Core::kOnlineUserIdLimit);

    // Two strangers become contacts: the one reported last is online at once, the one reported first forgotten.
    revision_ = 30;
    // s99999 was among the last reports and s0 the first of the flood, so between them they show
    // which end the limit cuts off.
    contacts_ = QJsonArray{contactJson(3, "u3", "chan-3"), contactJson(40, "s99999", "chan-40"),
                           contactJson(41, "s0", "chan-41")};
    script();
    events_.clear();
    ASSERT_TRUE(push(QJsonArray{QJsonObject{{"command", "contact_list_changed"}}}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return listed(); }));
    ASSERT_NE(core_->getContact(40), nullptr);
    // No presence frame came after the list, so the flag can only stem from the remembered report.
    EXPECT_TRUE(core_->getContact(40)->isOnline());
    EXPECT_FALSE(core_->getContact(41)->isOnline());
}

TEST_F(ImCoreTest, ContactListEntriesWithoutAReadableIdAreLeftOut)
{
    // Starts from a valid entry and replaces just the id, so the id is the one reason an entry can
    // be refused. The channels differ by user id.
    auto withId = [](QJsonValue const& id, QString const& userId) {
        QJsonObject made = contactJson(1, userId, "chan-" + userId);
        made.insert("contact_id", id);
        return made;
    };
    contacts_ = QJsonArray{withId(0, "zero"),
                           withId("4", "text"),
                           withId(-3, "negative"),
                           withId(2.5, "fraction"),
                           withId(9223372036854775807.0, "huge"),
                           withId(QJsonValue(), "none"),
                           withId(6, "six")};
    script();
    makeCore();
    ASSERT_TRUE(signIn());
    // Of the seven entries the whole numbers from 0 upwards that fit an id remain. Text, a
    // negative number, a fraction, a missing value and a number too large for an int are refused;
    // the large one becomes 2^63 when held as a double. 0 is a valid id.
    EXPECT_EQ(core_->getContactIds(), (QList<int>{0, 6}));
    // An unreadable id must not be turned into -1 and listed under that; the next check shows that
    // the entry can't be found by its user either.
    EXPECT_EQ(core_->getContact(-1), nullptr);
    EXPECT_EQ(core_->getContactByUserId("none"), nullptr);
    EXPECT_EQ(core_->getContactByUserId("six"), core_->getContact(6));
}

TEST_F(ImCoreTest, HostileFramesAreDroppedWithoutTheirTextInTheLog)
{
    makeCore();
    ASSERT_TRUE(signIn());
    struct Case
    {
        char const* id;
        bool kept;
        // The id as a number; 0 in the rows that aren't kept, where it isn't looked at.
        quint64 value;
    };
    // An id is kept when its text is made of digits alone and lies between 1 and 2^64 - 1. Signs
    // and spaces are refused even where the number behind them would be fine, and 2^64 must not
    // wrap round to 0.
    Case const cases[] = {
        {"18446744073709551615", true, 18446744073709551615ull}, // 2^64 - 1
        {"9223372036854775808", true, 9223372036854775808ull},   // 2^63, past the signed range
        {"12", true, 12},
        {"0", false, 0},
        {"abc", false, 0},
        {"-5", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"18446744073709551616", false, 0}, // 2^64
    };
    QJsonArray frames;
    for (Case const& c : cases)
        frames.append(channelMessage("chan-3", c.id));
    // An id that is no text at all.
    QJsonObject numeric = channelMessage("chan-3", "");
    QJsonObject data = numeric.value("data").toObject();
    // The number 13 would be a fine id as text. Since it isn't in the expected lists, taking it
    // over would fail the comparison.
    data.insert("id", 13);
    // value() returned a copy, so the changed object has to be put back.
    numeric.insert("data", data);
    frames.append(numeric);

    QString const secret = QStringLiteral("a=ice-pwd:SECRET-ICE-PASSWORD");
    // The push inside the capture also serves as the wait: the socket keeps the order, so the
    // unreadable text has been handled, and its log line written, before the capture ends. An
    // ASSERT in here leaves the lambda and not the test.
    std::string const log = test_support::textLoggedBy([&] {
        messaging_.act(QJsonArray{send(QStringLiteral("{not json ") + secret)});
        ASSERT_TRUE(push(frames));
    });
    EXPECT_EQ(log.find("SECRET-ICE-PASSWORD"), std::string::npos);
    // Shows that the unreadable text was reported at all; without this, an empty log would satisfy
    // the check before it.
    EXPECT_NE(log.find("Can't parse message: "), std::string::npos);

    std::vector<QString> expected;
    for (Case const& c : cases) {
        if (c.kept)
            expected.push_back(QStringLiteral("chan-3 %1").arg(c.id));
    }
    // The signal carries the id as the text that was sent, so 2^63 must not appear as a negative
    // number. The order is that of arrival.
    EXPECT_EQ(received_, expected);
    auto const& kept = core_->getMessageStorage()->getLastMessagesForChannelFast("chan-3");
    std::vector<quint64> ids;
    for (auto const& m : kept)
        ids.push_back(m->id());
    std::vector<quint64> expectedIds;
    for (Case const& c : cases) {
        if (c.kept)
            expectedIds.push_back(c.value);
    }
    // The ids came in descending order, and how the storage arranges them isn't the point here, so
    // both sides are sorted before comparing.
    std::sort(ids.begin(), ids.end());
    std::sort(expectedIds.begin(), expectedIds.end());
    EXPECT_EQ(ids, expectedIds);

    // Signed out, nothing from the socket is taken. The socket client hands each text to the core before this
    // test's own slot, connected later, hears of it.
    ASSERT_TRUE(signOut());
    // The frames below need an open connection to arrive on; sent any earlier they would prove
    // nothing about the core.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return socket_->isReady(); }, 10000));
    presence_.clear();
    received_.clear();
    int texts = 0;
    QObject::connect(socket_.get(), &ws::Client::messageReceived, core_.get(), [&](QString const&) { ++texts; });
    messaging_.act(QJsonArray{send(channelMessage("chan-3", "99")), send(contactStatus("u3", "online"))});
    // Both texts have reached the socket client, so the empty records below mean that the core
    // refused them and not that they were late.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return texts == 2; }));
    EXPECT_TRUE(received_.empty());
    EXPECT_TRUE(presence_.empty());
}

namespace {

// One user of the two-user test: a web API client, a messaging socket and a messaging core of its own, with its
// history in a data folder of its own.
struct User
{
    // The core finds its history folder through the environment, so the variable points to this
    // user's folder just while the path is read and the core is built, and is put back afterwards.
    // The environment is shared by the whole process, so users have to be created one after the
    // other.
    User(core::network::Manager* manager, QString const& dataHome)
    {
        client = std::make_unique<api::Client>(manager);
        socket = std::make_unique<ws::Client>(client.get(), false);
        QByteArray const saved = qgetenv("VEZMORA_DATA_HOME");
        qputenv("VEZMORA_DATA_HOME", dataHome.toUtf8());
        historyFile = core::misc::messageDatabasePath();
        imCore = std::make_unique<core::im::Core>(client.get(), socket.get());
        qputenv("VEZMORA_DATA_HOME", saved);
        QObject::connect(imCore.get(), &core::im::Core::messageReceived, imCore.get(),
                         [this](QString const&, std::shared_ptr<Message> const& m) { received.push_back(m); });
        QObject::connect(imCore.get(), &core::im::Core::messageReaded, imCore.get(),
                         [this](bool ok, QString const&, unsigned long long id) {
                             read.push_back({ok, id});
                         });
    }
    // Same order as in the fixture: the core uses the socket and the client, and the socket uses
    // the client.
    ~User()
    {
        imCore.reset();
        socket.reset();
        client.reset();
    }
    // A filled contact list stands for the end of the sign-in here, as no list signals are
    // recorded. The scripted list must therefore hold at least one contact.
    bool online() const
    {
        return client->status() == api::Client::Authorized && imCore->getStatus() == 1 &&
               !imCore->getContactIds().isEmpty();
    }

    std::unique_ptr<api::Client> client;
    std::unique_ptr<ws::Client> socket;
    std::unique_ptr<core::im::Core> imCore;
    QString historyFile;
    std::vector<std::shared_ptr<Message>> received;
    // Whether marking succeeded, and the id of the message.
    std::vector<std::pair<bool, unsigned long long>> read;
};

} // namespace

// Two users in one process, each with its own client, socket, core and data folder: what A sends reaches the web
// API, the service's push reaches B's storage and B's history file, and B's read mark reaches the web API.
TEST(ImCoreTwoUsers, AMessageOfOneReachesTheOthersHistoryAndTheReadMarkTheService)
{
    // Both clients would otherwise start with a token stored by an earlier test.
    web_test::forgetSignIn();
    web_test::quickMessagingSocket();
    WebApiServer api;
    MessagingServer socketA;
    MessagingServer socketB;
    QString const dataHome = qEnvironmentVariable("VEZMORA_DATA_HOME");
    QString const homeA = dataHome + "/user-a";
    QString const homeB = dataHome + "/user-b";
    ASSERT_TRUE(QDir().mkpath(homeA));
    ASSERT_TRUE(QDir().mkpath(homeB));

    // The parts of the own contact that tell the two users apart; name and email stay those of
    // kMe.
    auto me = [](int id, QString const& userId) {
        QJsonObject made = kMe;
        made.insert("contact_id", id);
        made.insert("user_id", userId);
        return made;
    };
    auto list = [&](QJsonObject const& mine, QJsonObject const& other) {
        return success(QJsonObject{{"revision", 1}, {"my_contact", mine}, {"contact_list", QJsonArray{other}}});
    };
    // Limits a rule to requests that carry this access token, so one web API server can answer the
    // two users differently.
    auto forToken = [](QJsonObject made, QString const& token) {
        made.insert("token", token);
        return made;
    };
    QJsonObject sendRule = forToken(
        rule("send_message_to_channel", success(QJsonObject{{"id", "5001"}, {"time", "2026-06-02T08:00:00Z"}})),
        "TOKEN-A");
    // Makes the server pass a sent message on to B's messaging server, with "ua" as its sender.
    // This is the service's push; the test itself sends B nothing.
    sendRule.insert("relay", QJsonObject{{"outbox", socketB.outbox()}, {"from", "ua"}});
    // The authorize rules answer one request each, so the first sign-in becomes A and the second
    // B. The ws_authorize rule without a token stands behind the two with one, or it would answer
    // for them as well. The two contact entries name each other's user and share chan-ab.
    api.setScript(QJsonArray{
        rule("authorize", success(QJsonObject{{"access_token", "TOKEN-A"}}), 1),
        rule("authorize", success(QJsonObject{{"access_token", "TOKEN-B"}}), 1),
        forToken(rule("ws_authorize", success(QJsonObject{{"url", socketA.url()}, {"cookie", "CA"}})), "TOKEN-A"),
        forToken(rule("ws_authorize", success(QJsonObject{{"url", socketB.url()}, {"cookie", "CB"}})), "TOKEN-B"),
        // Signed out, neither socket gets an address.
        rule("ws_authorize", QJsonObject{{"status", "error"}}),
        forToken(rule("get_contact_list", list(me(1, "ua"), contactJson(2, "ub", "chan-ab"))), "TOKEN-A"),
        forToken(rule("get_contact_list", list(me(2, "ub"), contactJson(1, "ua", "chan-ab"))), "TOKEN-B"),
        sendRule,
        forToken(rule("update_message", QJsonObject{{"status", "success"}}), "TOKEN-B"),
    });

    core::settings::Network network;
    core::network::Manager manager(&network);
    {
        // Both clients before either signs in: a client takes the stored token of an earlier sign-in at its start.
        User a(&manager, homeA);
        User b(&manager, homeB);
        ASSERT_TRUE(a.client->pushCommand(new api::LoginCommand("a@example.com", "pw")));
        // B may sign in only after A is through, as the tokens are handed out in the order of the
        // requests.
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return a.online(); }, 10000));
        ASSERT_TRUE(b.client->pushCommand(new api::LoginCommand("b@example.com", "pw")));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return b.online(); }, 10000));
        EXPECT_EQ(a.imCore->myContact().contact()->userId(), "ua");
        EXPECT_EQ(b.imCore->myContact().contact()->userId(), "ub");

        auto const text = core::im::MessageFactory(a.imCore.get()).createOutgoingTextMessage("hello B", "chan-ab");
        a.imCore->sendMessage(text);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !b.received.empty(); }, 10000));
        // A separate wait, because the push to B and the answer to A travel different ways and
        // either may come first.
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return text->status() == Message::Sent; }));
        std::shared_ptr<Message> const got = b.received.front();
        EXPECT_EQ(got->text(), "hello B");
        EXPECT_EQ(got->id(), 5001u);
        EXPECT_EQ(got->senderUserId(), "ua");
        // The sender isn't B's own user id, so the message counts as incoming and, below, as
        // unread.
        EXPECT_FALSE(got->isOutgoing());
        EXPECT_EQ(b.imCore->getMessageStorage()->countUnreadMessages("chan-ab"), 1);

        // Marked in the storage and not through the core's messageRead(). The core has to notice,
        // tell the service, and report the answer, which is what read records.
        b.imCore->getMessageStorage()->markMessageRead("chan-ab", 5001);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !b.read.empty(); }));
        EXPECT_EQ(b.read.front(), (std::pair<bool, unsigned long long>{true, 5001}));
        EXPECT_EQ(b.imCore->getMessageStorage()->countUnreadMessages("chan-ab"), 0);
    }
    core::network::web::setDelayFilter({});

    // What the service heard, and from whom.
    std::vector<QString> heard;
    // Both users have been destroyed by now, so the list of requests is complete.
    for (auto const& request : api.requests()) {
        QString const word = request.command();
        if (word == "send_message_to_channel" || word == "update_message") {
            QJsonObject const data = request.json().value("command").toObject().value("data").toObject();
            // The token tells who sent the command: A the message, B the read mark.
            heard.push_back(word + " " + request.json().value("access_token").toString() + " " +
                            data.value("channel").toString());
        }
    }
    EXPECT_EQ(heard,
              (std::vector<QString>{"send_message_to_channel TOKEN-A chan-ab", "update_message TOKEN-B chan-ab"}));
    // Each user's history file holds the message, in B's read.
    EXPECT_EQ(history_test::rows(homeB + "/messages", "SELECT user_id, message_id, msg, user_from_id FROM message;"),
              "ub|5001|hello B|ua");
    // A's copy has the id 5001 as well, taken from the answer to the send.
    EXPECT_EQ(history_test::rows(homeA + "/messages", "SELECT user_id, message_id, msg FROM message;"),
              "ua|5001|hello B");
    // Leaves no stored token behind for the client of a later test.
    web_test::forgetSignIn();
}
